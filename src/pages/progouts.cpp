/*
 * Builds and runs the program editor dialog: an impulse panel with a shape menu and four time
 * sliders, and a condition panel with an event combo box and two tick lists of modes and
 * conditions. Data enters through LoadRecord, which holds loading_ so that the dialog's own tick
 * changes skip the list rules, and leaves through StoredRecord, which starts from the original
 * record and overwrites the impulse, event, mode, condition and time bytes. Choosing an event
 * clears both lists, and a click or tick in a list resets the event to index 0; a bold caption
 * shows which of the two is in force. Edit ties these together: load, run modally, store only on
 * acceptance.
 */
#include "progouts.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "catalogue/timecode.h"

namespace korvan {

namespace {

// Turns a UTF-16 literal into a QString; every Cyrillic text of the dialog goes through it.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The event list's items: word-wrapped text one pixel in from the left and three below the
// top; unselected items have a line in the button-face colour two pixels below their top.
// The text wraps at the list's width (the combo box's) less the vertical scroll bar and 2
// pixels.
class TEventDelegate : public QStyledItemDelegate
{
public:
    // The combo box becomes the delegate's QObject parent and so deletes it; combo_ is kept to
    // read the box's current width.
    TEventDelegate(QComboBox *combo) : QStyledItemDelegate(combo), combo_(combo) {}

    // The height of 100000 only means unbounded; the extra 4 pixels are the 3 that paint shifts
    // the text down plus 1 below it. With a box 300 wide and a 16-pixel scroll bar the text wraps
    // at 282.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int width = TextWidth();
        const QRect text = option.fontMetrics.boundingRect(
            QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
            index.data(Qt::DisplayRole).toString());
        return {width, text.height() + 4};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter->save();
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        // The whole item is filled first, so the separator and the text are drawn over it.
        painter->fillRect(r, pal.brush(selected ? QPalette::Highlight : QPalette::Base));
        if (!selected) {
            painter->setPen(pal.color(QPalette::Button));
            // Selected items get no separator, so a highlighted item shows as one solid block.
            painter->drawLine(r.left(), r.top() + 2, r.right(), r.top() + 2);
        }
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        // The 1-pixel and 3-pixel shifts fit inside the 4 pixels that sizeHint added to the text
        // height.
        painter->drawText(r.adjusted(1, 3, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    int TextWidth() const
    {
        const int scrollBar = combo_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The floor of 40 keeps wrapping sane for a box that is narrow or not laid out yet: a box
        // 50 wide with a 16-pixel scroll bar gives 32, raised to 40.
        return std::max(40, combo_->width() - scrollBar - 2);
    }

    QComboBox *combo_;
};

// The event list lays its items out again for its width each time it drops down, and shows
// at most maxVisibleItems at once in every style.
class TEventCombo : public QComboBox
{
public:
    explicit TEventCombo(QWidget *parent) : QComboBox(parent)
    {
        setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    }

    void showPopup() override
    {
        // Item heights depend on the box's width at the time they are measured, so the view asks
        // the delegate again before the popup computes its own size; otherwise heights measured at
        // an older width would stay.
        view()->doItemsLayout();
        QComboBox::showPopup();
    }
};

} // namespace

// Ends in the empty state: no impulse type, labels for the sliders' start positions, event index 0
// and, with nothing ticked, ОК disabled.
TProgOuts::TProgOuts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgOuts"));
    setWindowTitle(U(u"Настройка программы № "));
    setAutoFillBackground(true);
    // The autoFillBackground set above is what makes this Window colour paint the dialog's
    // background.
    if (parent) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, parent->palette().color(QPalette::Window));
        setPalette(pal);
    }

    auto *outer = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    auto *impulse = new QGroupBox(U(u"Тип импульса"), this);
    auto *conditions = new QGroupBox(U(u"Условия включения"), this);
    BuildImpulsePanel(impulse);
    BuildConditionPanel(conditions);
    panels->addWidget(impulse);
    // Stretch 1 gives all extra width to the conditions panel.
    panels->addWidget(conditions, 1);
    outer->addLayout(panels, 1);

    auto *buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(U(u"ОК"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(U(u"Отмена"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);

    // SetImpulseType touches both the actions and the sliders, so it can run only after both
    // panels exist; -1 also disables T2..T4.
    SetImpulseType(-1);
    for (int n = 1; n <= 4; ++n)
        UpdateTimeLabel(n);
    EnterConditionMode();
    UpdateOk();
}

void TProgOuts::BuildImpulsePanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    impulseButton_ = new QToolButton(panel);
    impulseButton_->setObjectName(QStringLiteral("tbImpulse"));
    impulseButton_->setPopupMode(QToolButton::InstantPopup);
    impulseButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    impulseButton_->setIconSize(QSize(ImpulseImageWidth, ImpulseImageHeight));
    auto *menu = new QMenu(impulseButton_);
    impulseGroup_ = new QActionGroup(this);
    // ExclusiveOptional allows no checked action at all, which is how impulse type -1 shows, while
    // still keeping at most one checked.
    impulseGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QColor line = palette().color(QPalette::WindowText);
    for (int type = 0; type < ImpulseTypeCount; ++type) {
        auto *action = new QAction(ImpulseTypeText(type), impulseGroup_);
        action->setCheckable(true);
        // The shape's line and its labels both use the window text colour, drawn at the pixel
        // ratio the dialog has when it is built.
        action->setIcon(QIcon(ImpulseImage(type, line, line, devicePixelRatioF())));
        impulseActions_[std::size_t(type)] = action;
        // Clicking the checked action unchecks it in an ExclusiveOptional group, but
        // SetImpulseType then checks it again, so clicking the current type keeps it chosen.
        connect(action, &QAction::triggered, this, [this, type] { SetImpulseType(type); });
        // The menu shows each shape at full size: a button per type carries the action.
        auto *button = new QToolButton(menu);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(ImpulseImageWidth, ImpulseImageHeight));
        button->setDefaultAction(action);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *holder = new QWidgetAction(menu);
        holder->setDefaultWidget(button);
        menu->addAction(holder);
        // A click on a widget held by a QWidgetAction does not close the menu by itself, so each
        // action closes it.
        connect(action, &QAction::triggered, menu, &QMenu::close);
    }
    impulseButton_->setMenu(menu);
    layout->addWidget(impulseButton_, 0, Qt::AlignHCenter);

    auto *grid = new QGridLayout;
    for (int n = 1; n <= 4; ++n) {
        auto *slider = new QSlider(Qt::Horizontal, panel);
        slider->setObjectName(QStringLiteral("tbT%1").arg(n));
        // Positions, not times: TimeCodeText and PositionToTimeCode turn a position into text and
        // into the record's byte.
        slider->setRange(0, TimeCodeMaxPosition);
        slider->setPageStep(1);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        // Gives roughly one pixel per position, plus 20 for the slider's own margins.
        slider->setMinimumWidth(TimeCodeMaxPosition + 20);
        auto *label = new QLabel(panel);
        // Sized once from a sample text plus 4 pixels, so that the grid column does not change
        // width as the value changes.
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QStringLiteral("T4 = 60.00 c")) + 4);
        sliders_[std::size_t(n - 1)] = slider;
        timeLabels_[std::size_t(n - 1)] = label;
        // Also fires for LoadRecord's setValue, which updates the label itself as well.
        connect(slider, &QSlider::valueChanged, this, [this, n] { UpdateTimeLabel(n); });
        grid->addWidget(label, n - 1, 0);
        grid->addWidget(slider, n - 1, 1);
    }
    layout->addLayout(grid);
    layout->addStretch();
}

void TProgOuts::BuildConditionPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    eventCaption_ = new QLabel(U(u"Включение по событию:"), panel);
    layout->addWidget(eventCaption_);
    events_ = new TEventCombo(panel);
    events_->setObjectName(QStringLiteral("lbEvent1"));
    events_->setMaxVisibleItems(16);
    // Width comes from 30 characters rather than from the longest text, since long event texts
    // wrap in the list instead.
    events_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    events_->setMinimumContentsLength(30);
    // Word wrap with non-uniform item sizes lets every item take its own height from the delegate;
    // without a horizontal scroll bar the text wraps instead of scrolling.
    auto *view = new QListView(events_);
    view->setWordWrap(true);
    view->setUniformItemSizes(false);
    view->setResizeMode(QListView::Adjust);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    events_->setView(view);
    events_->setItemDelegate(new TEventDelegate(events_));
    // Index 0 is the no-event item, so the list has ProgramEventCount + 1 items and real events
    // start at 1.
    for (int index = 0; index <= ProgramEventCount; ++index)
        events_->addItem(ProgramEventText(index));
    eventCaption_->setBuddy(events_);
    // activated fires only on a user's choice, not on setCurrentIndex, so loading an event does
    // not come through here. Choosing index 0 here also clears both lists and leaves ОК disabled.
    connect(events_, &QComboBox::activated, this, [this] {
        EnterEventMode();
        UpdateOk();
    });
    layout->addWidget(events_);

    conditionCaption_ = new QLabel(U(u"Включение по условиям"), panel);
    layout->addWidget(conditionCaption_);
    auto *lists = new QHBoxLayout;
    modes_ = new QListWidget(panel);
    modes_->setObjectName(QStringLiteral("cbModes"));
    conditions_ = new QListWidget(panel);
    conditions_->setObjectName(QStringLiteral("cbCond"));
    const std::pair<QListWidget *, const QStringList *> filled[] = {
        {modes_, &ProgramModeTexts()}, {conditions_, &ProgramConditionTexts()}};
    for (const auto &[list, texts] : filled) {
        for (const QString &text : *texts) {
            auto *item = new QListWidgetItem(text, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tall enough to show every row without scrolling: 6 rows of 20 pixels with a 1-pixel
        // frame need 120 + 2 + 2 = 124.
        list->setMinimumHeight(list->sizeHintForRow(0) * int(texts->size()) +
                               2 * list->frameWidth() + 2);
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 4);
        // itemChanged also fires when the code sets a tick, which is why ListItemChanged returns
        // at once while loading_ is set.
        connect(list, &QListWidget::itemChanged, this,
                [this, list](QListWidgetItem *item) { ListItemChanged(list, item); });
        // A click on an item's text that changes no tick still switches to condition mode.
        connect(list, &QListWidget::itemClicked, this, [this] {
            if (loading_) return;
            EnterConditionMode();
            UpdateOk();
        });
        lists->addWidget(list);
    }
    conditionCaption_->setBuddy(modes_);
    layout->addLayout(lists, 1);
}

QAction *TProgOuts::ImpulseAction(int type) const
{
    return type >= 0 && type < ImpulseTypeCount ? impulseActions_[std::size_t(type)] : nullptr;
}

QSlider *TProgOuts::TimeSlider(int n) const
{
    return n >= 1 && n <= 4 ? sliders_[std::size_t(n - 1)] : nullptr;
}

QLabel *TProgOuts::TimeLabel(int n) const
{
    return n >= 1 && n <= 4 ? timeLabels_[std::size_t(n - 1)] : nullptr;
}

void TProgOuts::SetImpulseType(int type)
{
    // Any out-of-range type, including a stray byte from a record, becomes -1.
    impulse_ = type >= 0 && type < ImpulseTypeCount ? type : -1;
    for (int t = 0; t < ImpulseTypeCount; ++t)
        impulseActions_[std::size_t(t)]->setChecked(t == impulse_);
    if (impulse_ >= 0) {
        impulseButton_->setIcon(impulseActions_[std::size_t(impulse_)]->icon());
        impulseButton_->setText(ImpulseTypeText(impulse_));
    } else {
        // A transparent picture of the full size keeps the button's size unchanged when no type is
        // chosen.
        QPixmap blank(ImpulseImageWidth, ImpulseImageHeight);
        blank.fill(Qt::transparent);
        impulseButton_->setIcon(QIcon(blank));
        impulseButton_->setText(U(u"Тип не выбран"));
    }
    // T2 from type 2 on, T3 from type 3, T4 with type 4.
    for (int n = 2; n <= 4; ++n)
        sliders_[std::size_t(n - 1)]->setEnabled(impulse_ > n - 2);
}

void TProgOuts::UpdateTimeLabel(int n)
{
    const int position = sliders_[std::size_t(n - 1)]->value();
    timeLabels_[std::size_t(n - 1)]->setText(QStringLiteral("T%1 = ").arg(n) +
                                             TimeCodeText(position));
}

void TProgOuts::SetCaptionsBold(bool eventBold)
{
    // Exactly one caption is bold; the other gets the dialog's plain font back.
    QFont bold = font();
    bold.setBold(true);
    eventCaption_->setFont(eventBold ? bold : font());
    conditionCaption_->setFont(eventBold ? font() : bold);
}

// The lists are cleared under loading_, so the itemChanged signals this causes do not run
// ListItemChanged, which would switch straight back to condition mode. The previous loading_ is
// restored rather than cleared because LoadRecord calls this while already loading.
void TProgOuts::EnterEventMode()
{
    eventMode_ = true;
    const bool wasLoading = loading_;
    loading_ = true;
    SetMask(modes_, 0);
    SetMask(conditions_, 0);
    loading_ = wasLoading;
    SetCaptionsBold(true);
}

// setCurrentIndex does not emit activated, so this does not re-enter event mode.
void TProgOuts::EnterConditionMode()
{
    eventMode_ = false;
    events_->setCurrentIndex(0);
    SetCaptionsBold(false);
}

void TProgOuts::ListItemChanged(QListWidget *list, QListWidgetItem *item)
{
    // Ticks set by the code itself are not the user's and must not trigger the pairing rule.
    if (loading_) return;
    EnterConditionMode();
    // The conditions come in exclusive pairs: (0, 1), (2, 3), (4, 5).
    if (list == conditions_ && item->checkState() == Qt::Checked) {
        const int row = list->row(item);
        // row ^ 1 gives the other row of the pair: row 3 gives 2, row 4 gives 5; an odd last row
        // with no partner gives null.
        QListWidgetItem *partner = list->item(row ^ 1);
        if (partner && partner->checkState() != Qt::Unchecked) {
            // loading_ makes the itemChanged that this unticking causes return early instead of
            // running this rule again.
            loading_ = true;
            partner->setCheckState(Qt::Unchecked);
            loading_ = false;
        }
    }
    UpdateOk();
}

void TProgOuts::UpdateOk()
{
    // Nothing ticked and event index 0 disables ОК; ticking any mode or condition, or choosing an
    // event from 1 up, enables it.
    ok_->setEnabled(Mask(modes_) != 0 || Mask(conditions_) != 0 || events_->currentIndex() > 0);
}

int TProgOuts::Mask(const QListWidget *list)
{
    int mask = 0;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) mask |= 1 << i;
    return mask;
}

void TProgOuts::SetMask(QListWidget *list, int mask)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(mask & (1 << i) ? Qt::Checked : Qt::Unchecked);
}

void TProgOuts::LoadRecord(int program, const TProgramRecord &record)
{
    // An out-of-range program changes nothing, not even the title.
    if (program < 1 || program > ProgramCount) return;
    program_ = program;
    setWindowTitle(U(u"Настройка программы № ") + QString::number(program));
    loading_ = true;
    SetImpulseType(ProgramImpulseType(record[pbImpulse]));
    const int event = ProgramEventIndex(record[pbEvent]);
    // When the record holds an event, its mode and condition bytes are not shown, since
    // EnterEventMode clears both lists.
    if (event != 0) {
        events_->setCurrentIndex(event);
        EnterEventMode();
    } else {
        SetMask(modes_, record[pbModes]);
        SetMask(conditions_, record[pbConditions]);
        EnterConditionMode();
    }
    const std::array<int, 4> positions = ProgramTimePositions(record);
    for (int n = 1; n <= 4; ++n) {
        // setValue emits no valueChanged when the value is already the slider's, so the label is
        // updated explicitly too.
        sliders_[std::size_t(n - 1)]->setValue(positions[std::size_t(n - 1)]);
        UpdateTimeLabel(n);
    }
    // Cleared only after every control is set, so that none of the changes above ran the list
    // rules.
    loading_ = false;
    UpdateOk();
}

void TProgOuts::LoadProgram(int program, const TProgramRecords &records)
{
    if (program < 1 || program > ProgramCount) return;
    LoadRecord(program, records[std::size_t(program - 1)]);
}

TProgramRecord TProgOuts::StoredRecord(const TProgramRecord &original) const
{
    // Starting from the original keeps every byte that the dialog does not edit.
    TProgramRecord record = original;
    // Without a chosen type the byte stays as it was loaded.
    if (impulse_ >= 0) record[pbImpulse] = std::uint8_t(impulse_);
    const int event = events_->currentIndex();
    // Index 0 writes 0; in event mode the masks below are 0, since the lists were cleared.
    record[pbEvent] = event > 0 ? ProgramEventCode(event) : 0;
    record[pbModes] = std::uint8_t(Mask(modes_));
    record[pbConditions] = std::uint8_t(Mask(conditions_));
    const int places[4] = {pbT1, pbT2, pbT3, pbT4};
    for (int n = 0; n < 4; ++n)
        record[std::size_t(places[n])] = PositionToTimeCode(sliders_[std::size_t(n)]->value());
    return record;
}

void TProgOuts::StoreProgram(int program, TProgramRecords &records) const
{
    if (program < 1 || program > ProgramCount) return;
    TProgramRecord &record = records[std::size_t(program - 1)];
    // The record itself is passed as the original, so its bytes that the dialog does not edit
    // survive.
    record = StoredRecord(record);
}

bool TProgOuts::Edit(QWidget *parent, int program, TProgramRecords &records)
{
    if (program < 1 || program > ProgramCount) return false;
    // The dialog lives on the stack and is destroyed on return; records is changed only after an
    // accepted exec.
    TProgOuts dialog(parent);
    dialog.LoadProgram(program, records);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.StoreProgram(program, records);
    return true;
}

QPixmap TProgOuts::ImpulseImage(int type, const QColor &line, const QColor &text, qreal pixelRatio)
{
    if (type < 0 || type >= ImpulseTypeCount) return {};
    // The picture holds device pixels while painting uses the logical 120 x 52 coordinates, so a
    // ratio of 2 gives a 240 x 104 picture that is still drawn sharp.
    pixelRatio = std::max<qreal>(1.0, pixelRatio);
    QPixmap pixmap(QSize(ImpulseImageWidth, ImpulseImageHeight) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int segments = ImpulseTimeCount(type);
    const int left = 8;
    const int right = ImpulseImageWidth - 8;
    const int high = 8;
    const int low = 30;
    // The segments share 96 pixels (120 - 8 - 8 - 8): with 3 segments each is 32 wide.
    const int width = (right - left - 8) / segments;
    // The level: a lead-in at the low level, then the segments alternating high and low from
    // T1, then the low level again.
    QPolygon wave;
    int x = left;
    // Y grows downward, so high (8) is above low (30); the wave starts at the left edge on the low
    // level.
    wave << QPoint(0, low) << QPoint(x, low);
    for (int s = 0; s < segments; ++s) {
        const int level = s % 2 == 0 ? high : low;
        // Each segment adds a vertical edge and then a flat run; with 2 segments the level is high
        // from x 8 to 56 and low from 56 to 104.
        wave << QPoint(x, level) << QPoint(x + width, level);
        x += width;
    }
    wave << QPoint(x, low) << QPoint(ImpulseImageWidth - 1, low);
    // Square caps and mitre joins keep the 2-pixel corners sharp without antialiasing.
    p.setPen(QPen(line, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(wave);

    // A dimension mark under each segment with its time's name.
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QPen(text, 1));
    // The dimension line runs at y 36, with end ticks from 33 to 39.
    const int dimension = low + 6;
    x = left;
    // segments + 1 ticks, one at each segment boundary, including both ends.
    for (int s = 0; s <= segments; ++s)
        p.drawLine(x + s * width, dimension - 3, x + s * width, dimension + 3);
    p.drawLine(left, dimension, left + segments * width, dimension);
    for (int s = 0; s < segments; ++s)
        p.drawText(
            QRect(left + s * width, dimension + 1, width, ImpulseImageHeight - dimension - 1),
            Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("T%1").arg(s + 1));
    return pixmap;
}

} // namespace korvan
