/*
 * Builds the dockable indicator panel and ties it to the bus data. The panel is a TLampColumns
 * that places its children by hand rather than through a layout. It holds the output lamps, a
 * divider frame and then the input lamps, in that order. It re-arranges them on every add, resize
 * and show, and publishes the width it needs through setMinimumWidth so the dock widens to fit the
 * columns. A TKVData item is bound to message memory, and its OnLoad callback reaches LampUpdate.
 * LampUpdate, LampByTag and LinkLost search lamps_, which holds only lamps, while the panel's own
 * list also holds the divider.
 */
#include "indicatorform.h"

#include <algorithm>
#include <limits>

#include <QFrame>
#include <QResizeEvent>

#include "bound/controls/kvdata.h"
#include "buslink/lanmsg.h"
#include "lampbutton.h"

namespace korvan {

namespace {

// Tag is both the lamp's tag and the memory byte index that LampUpdate matches; Hint is UTF-16
// text that becomes the lamp's tooltip.
struct TLampDef
{
    int Tag;
    const char16_t *Hint;
};

// Outputs first, then the inputs.
constexpr TLampDef OutputLamps[] = {
    {65, u"Левый борт"},
    {66, u"Правый борт"},
    {67, u"Запирание замков дверей"},
    {68, u"Отпирание замков дверей"},
    {69, u"Звуковые сигналы"},
    {70, u"Пейджер"},
    {71, u"Отпирание замка багажника"},
    {72, u"Блокировка №1"},
    {73, u"Блокировка №2"},
    {74, u"Управление стеклоподъемниками"},
    {75, u"Включение поддержки зажигания"},
    {76, u"Включение реле стартера"},
    {78, u"Запирание замка капота"},
    {79, u"Отпирание замка капота"},
    {80, u"Отпирание дверей пассажиров"},
    {81, u"Программа №1"},
    {82, u"Программа №2"},
    {83, u"Программа №3"},
    {84, u"Программа №4"},
    {85, u"Программа №5"},
    {86, u"Программа №6"},
    {87, u"Программа №7"},
    {88, u"Программа №8"},
};

// Tags 0..10 sit below the outputs' 65..88. Tags 5 and 77 have no lamp, so bytes at those indexes
// are ignored by LampUpdate.
constexpr TLampDef InputLamps[] = {
    {0, u"Датчик открытия дверей"},     {1, u"Датчик открытия багажника"},
    {2, u"Датчик открытия капота"},     {3, u"Датчик включения зажигания"},
    {4, u"Кнопка ввода ПИН-кода"},      {6, u"Датчик положения ПАРК/ручник"},
    {7, u"Датчик заряда аккумулятора"}, {8, u"Кнопка управления центральным замком"},
    {9, u"Сигнал снятия с охраны"},     {10, u"Сигнал включения защиты от захвата"},
};

// The lamps in columns: down the first column, then the next, as many columns as the
// height needs; the panel asks for the width of those columns.
class TLampColumns : public QWidget
{
public:
    using QWidget::QWidget;

    // Add does not reparent; the caller creates each item as a child of this panel. Re-arranging
    // at once gives every new item a geometry straight away.
    void Add(QWidget *item)
    {
        items_.append(item);
        Arrange();
    }
    const QList<QWidget *> &Items() const { return items_; }

    // The preferred size is a single column. For 33 lamps at 26 px (LampSize + 4) plus the 8 px
    // divider: 6 + 33 × 28 + 10 = 940.
    QSize sizeHint() const override
    {
        int height = 2 * Margin;
        for (const QWidget *item : items_)
            height += ItemHeight(item) + Spacing;
        return {ColumnWidth() + 2 * Margin, height};
    }
    // The minimum width is the width the last Arrange needed, and never less than one column plus
    // the margins.
    QSize minimumSizeHint() const override
    {
        return {std::max(columnsWidth_, ColumnWidth() + 2 * Margin), ColumnWidth()};
    }

protected:
    // Arrange depends on the height and on visibility, so both a resize and the first show must
    // redo the placement.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Arrange();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        Arrange();
    }

private:
    static constexpr int Margin = 3;
    static constexpr int Spacing = 2;

    // The preferred height, clamped between the minimum and maximum sizes; the divider's fixed
    // height of 8 therefore gives 8.
    static int ItemHeight(const QWidget *item)
    {
        return item->sizeHint()
            .expandedTo(item->minimumSize())
            .boundedTo(item->maximumSize())
            .height();
    }

    // The widest preferred width among the items; every lamp asks for 28 (LampSize + 6), so
    // columns are at least that wide.
    int ColumnWidth() const
    {
        int width = 0;
        for (const QWidget *item : items_)
            width = std::max(width, item->sizeHint().width());
        return width;
    }

    // An item that would cross the bottom starts a new column, unless it is first in its column,
    // so a column always holds at least one item. With 28-px columns, the height must reach 112
    // before wrapping is allowed at all.
    void Arrange()
    {
        const int columnWidth = ColumnWidth();
        // Before the window has laid the panel out its height means nothing: one column.
        const bool laidOut = isVisible() && height() >= 4 * columnWidth;
        const int bottom = laidOut ? height() - Margin : std::numeric_limits<int>::max();
        int x = Margin;
        int y = Margin;
        for (QWidget *item : std::as_const(items_)) {
            const int h = ItemHeight(item);
            if (y + h > bottom && y > Margin) {
                x += columnWidth + Spacing;
                y = Margin;
            }
            item->setGeometry(x, y, columnWidth, h);
            y += h + Spacing;
        }
        // The window makes room for the columns.
        const int width = x + columnWidth + Margin;
        // Only a changed width updates the minimum and the geometry. Otherwise every resize would
        // re-announce the same size and start another layout pass.
        if (width != columnsWidth_) {
            columnsWidth_ = width;
            setMinimumWidth(width);
            updateGeometry();
        }
    }

    QList<QWidget *> items_;
    int columnsWidth_ = 0;
};

} // namespace

// toolBar_ is created as a TLampColumns here, and the static_casts in this file rely on that. The
// output lamps, the divider and then the input lamps are added in order, and Items returns them in
// that same order.
TIndicatorForm::TIndicatorForm(QWidget *parent)
    : QDockWidget(QStringLiteral("Индикатор"), parent), toolBar_(new TLampColumns(this)),
      data_(new TKVData(this))
{
    setObjectName(QStringLiteral("IndicatorForm"));
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    auto *columns = static_cast<TLampColumns *>(toolBar_);

    // A generic lambda, so that both arrays, which differ in length, go through the same loop.
    auto addLamps = [this, columns](const auto &defs) {
        for (const TLampDef &def : defs) {
            auto *lamp = new TLampButton(def.Tag, QString::fromUtf16(def.Hint), toolBar_);
            columns->Add(lamp);
            lamps_.append(lamp);
        }
    };
    addLamps(OutputLamps);
    divider_ = new QFrame(toolBar_);
    divider_->setObjectName(QStringLiteral("tbDivider"));
    divider_->setFrameShape(QFrame::HLine);
    divider_->setFrameShadow(QFrame::Sunken);
    divider_->setFixedHeight(8);
    // The divider's tag 255 lies outside every lamp tag, and LampByTag never finds it because it
    // is not in lamps_.
    divider_->setProperty("tag", DividerTag);
    columns->Add(divider_);
    addLamps(InputLamps);
    setWidget(toolBar_);

    data_->setObjectName(QStringLiteral("KVData1"));
    data_->SetLanAddr(AddrMain);
    data_->SetMemID(mlMsg);
    data_->SetAddr(0);
    data_->SetDataType(stArray);
    data_->SetMaxVal(127);
    data_->SetControl(toolBar_);
    // Each byte the data item loads arrives here with its index, which LampUpdate uses as the lamp
    // tag.
    data_->OnLoad = [this](QObject *, std::uint8_t value, int index) { LampUpdate(value, index); };
}

QList<QWidget *> TIndicatorForm::Items() const
{
    return static_cast<const TLampColumns *>(toolBar_)->Items();
}

// A linear search that returns the first lamp with the tag, or nullptr for an unknown tag such as
// 5 or 255.
TLampButton *TIndicatorForm::LampByTag(int tag) const
{
    for (TLampButton *lamp : lamps_)
        if (lamp->Tag() == tag) return lamp;
    return nullptr;
}

// Any non-zero byte lights the lamp; a byte with no matching lamp changes nothing.
void TIndicatorForm::LampUpdate(std::uint8_t value, int index)
{
    if (TLampButton *lamp = LampByTag(index)) lamp->SetLit(value != 0);
}

void TIndicatorForm::LinkLost()
{
    for (TLampButton *lamp : std::as_const(lamps_))
        lamp->SetLit(false);
}

} // namespace korvan
