#include "pagebuilder.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QTextDocument>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/controls/labeledhost.h"
#include "devmem/basedevicememoryitem.h"
#include "kvframe.h"
#include "kvpanel.h"

namespace korvan {

namespace {

// Gap between a caption on the left and its control.
constexpr int CaptionGap = 8;

QString Text(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

[[noreturn]] void Fault(const std::string &text)
{
    throw std::logic_error("page table: " + text);
}

template <class TEvent> void Assign(TEvent &slot, const TPageHandlers &handlers, const char *name)
{
    if (name) slot = handlers.Get<TEvent>(name);
}

// A row's pure value conversions become the control's load and store handlers.
void Convert(TLoadIntIntEvent &load, TStoreIntIntEvent &store, const TControlRow &row)
{
    if ((row.FromMemory && row.OnLoad) || (row.ToMemory && row.OnStore))
        Fault(std::string("conversion and handler both given: ") + row.Name);
    if (row.FromMemory)
        load = [f = row.FromMemory](QObject *, int src, int &value) { value = f(src); };
    if (row.ToMemory)
        store = [f = row.ToMemory](QObject *, int src, int &value) { value = f(src); };
}

// A data item's value as its page shows it: the text of the bytes its store handler would
// write now (empty while those cannot be made, e.g. an incomplete code).
QString DataText(TKVData &data, TBytesText text)
{
    if (!data.GetMem() || !data.OnStore) return {};
    QByteArray bytes;
    try {
        bytes = data.StoredBytes();
    } catch (const std::exception &) {
        return {};
    }
    return text(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
}

// Keeps a memo as tall as its lines: `lines` at least, more while its text wraps to more, up
// to MaxLines; only beyond that a scroll bar. Lines wrap at the memo's width, so it never
// scrolls sideways.
class TMemoFit : public QObject
{
public:
    static constexpr int MaxLines = 8;

    TMemoFit(TKVMemo *memo, int lines) : QObject(memo), memo_(memo), lines_(lines)
    {
        memo->ensurePolished();
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->installEventFilter(this);
        connect(memo->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this, &TMemoFit::Fit);
        Fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The editor lays its lines out again in its own resize handling, after this.
        if (watched == memo_ &&
            (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            QMetaObject::invokeMethod(this, &TMemoFit::Fit, Qt::QueuedConnection);
        return false;
    }

private:
    void Fit()
    {
        const qreal wrapped = memo_->document()->documentLayout()->documentSize().height();
        const int shown = std::clamp(int(std::ceil(wrapped)), lines_, std::max(lines_, MaxLines));
        // The editor counts the last line as shown only with the document's margin above and
        // below it, the margin once more and a pixel to spare.
        const int margin =
            2 * memo_->frameWidth() + 3 * int(memo_->document()->documentMargin()) + 1;
        // Lines are laid out at the font's exact (fractional) spacing.
        const qreal spacing = QFontMetricsF(memo_->font()).lineSpacing();
        memo_->setFixedHeight(int(std::ceil(spacing * shown)) + margin);
    }

    TKVMemo *memo_;
    int lines_;
};

} // namespace

TPageBuilder::TPageBuilder(TKVFrame &page, const TPageHandlers &handlers)
    : page_(page), handlers_(handlers)
{
}

TKVPanel *TPageBuilder::Panel(const std::string &name) const
{
    const auto it = panels_.find(name);
    return it == panels_.end() ? nullptr : it->second;
}

QObject *TPageBuilder::Component(const std::string &name) const
{
    const auto it = components_.find(name);
    return it == components_.end() ? nullptr : it->second;
}

void TPageBuilder::Build(std::span<const TPanelRow> panels, std::span<const TControlRow> controls)
{
    for (const TPanelRow &row : panels) {
        if (panels_.count(row.Name)) Fault(std::string("panel named twice: ") + row.Name);
        auto *panel = new TKVPanel(&page_);
        panel->setObjectName(QLatin1String(row.Name));
        panel->SetCaption(Text(row.Caption));
        panel->SetAlign(row.Align);
        panel->SetStartCollapsed(row.Collapsed);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(6);
        panels_[row.Name] = panel;
    }
    for (const TControlRow &row : controls)
        AddControl(row);

    // Data items find their widgets once every row is placed.
    for (const TControlRow &row : controls) {
        if (row.Class != ccData || !row.Control) continue;
        auto *widget = page_.findChild<QWidget *>(QLatin1String(row.Control));
        if (!widget) Fault(std::string("no widget named ") + row.Control + " for " + row.Name);
        static_cast<TKVData *>(components_.at(row.Name))->SetControl(widget);
    }
    for (const auto &[name, panel] : panels_) {
        static_cast<QVBoxLayout *>(panel->layout())->addStretch(1);
        AlignCaptions(panel);
    }
}

void TPageBuilder::AddControl(const TControlRow &row)
{
    if (components_.count(row.Name) || panels_.count(row.Name))
        Fault(std::string("component named twice: ") + row.Name);
    TKVPanel *panel = Panel(row.Panel);
    if (!panel && (row.Class != ccData || *row.Panel))
        Fault(std::string("no panel named ") + row.Panel + " for " + row.Name);

    // Every control is a child of its panel (or of the page) from the start, so a faulty row
    // leaves nothing behind.
    const QString caption = Text(row.Caption);
    IBoundControl *bound = nullptr;
    QObject *component = nullptr;
    QWidget *placed = nullptr;

    switch (row.Class) {
    case ccCheckBox: {
        auto *box = new TKVCheckBox(caption, panel);
        box->SetDefaultValue(row.Default != 0);
        Assign(box->OnChange, handlers_, row.OnChange);
        bound = box;
        component = placed = box;
        break;
    }
    case ccRadioGroup: {
        auto *group = new TKVRadioGroup(panel);
        group->SetCaption(caption);
        group->SetItems(Text(row.Items).split(QLatin1Char('\n')));
        group->SetColumns(row.Columns);
        if (row.CaptionPosition != DefaultPosition)
            group->SetLabelPosition(TLabelPosition(row.CaptionPosition));
        group->SetDefaultValue(row.Default);
        Assign(group->OnLoad, handlers_, row.OnLoad);
        Assign(group->OnStore, handlers_, row.OnStore);
        Convert(group->OnLoad, group->OnStore, row);
        Assign(group->OnChange, handlers_, row.OnChange);
        bound = group;
        component = placed = group;
        break;
    }
    case ccTrackBar: {
        auto *bar = new TKVTrackBar(panel);
        bar->setRange(row.Min, row.Max);
        bar->SetDefaultValue(row.Default);
        bar->ExtLabel()->setText(caption);
        if (row.CaptionPosition != DefaultPosition)
            bar->SetExtLabelPosition(TLabelPosition(row.CaptionPosition));
        Assign(bar->OnLoad, handlers_, row.OnLoad);
        Assign(bar->OnStore, handlers_, row.OnStore);
        Convert(bar->OnLoad, bar->OnStore, row);
        TNotifyEvent pageChange;
        Assign(pageChange, handlers_, row.OnChange);
        // The value label shows the row's text for the position, or the position; then the
        // page's own change handler runs, if it has one. It stays empty until the slider has
        // a value.
        bar->OnChange = [text = row.ValueText, pageChange](QObject *sender) {
            auto *b = static_cast<TKVTrackBar *>(sender);
            if (b->ValueLabel())
                b->ValueLabel()->setText(text ? text(b->Position())
                                              : QString::number(b->Position()));
            if (pageChange) pageChange(sender);
        };
        // A page that writes the label itself may show more than the position; the value as
        // text stays the row's.
        if (row.OnChange) {
            bar->ValueText = [text = row.ValueText](int position) {
                return text ? text(position) : QString::number(position);
            };
        }
        bound = bar;
        component = bar;
        placed = new TLabeledHost(bar, bar->Attachment(), panel);
        break;
    }
    case ccMemo:
    case ccLabeledMemo: {
        TKVMemo *memo = nullptr;
        if (row.Class == ccLabeledMemo) {
            auto *labeled = new TKVLabeledMemo(panel);
            labeled->ExtLabel()->setText(caption);
            if (row.CaptionPosition != DefaultPosition)
                labeled->SetExtLabelPosition(TLabelPosition(row.CaptionPosition));
            memo = labeled;
            placed = new TLabeledHost(labeled, labeled->Attachment(), panel);
        } else {
            memo = new TKVMemo(panel);
            placed = memo;
        }
        memo->SetDefaultValue(Text(row.DefaultText));
        if (row.Type == stString) memo->SetMaxLength(row.MaxVal);
        Assign(memo->OnLoad, handlers_, row.OnLoad);
        Assign(memo->OnChange, handlers_, row.OnChange);
        new TMemoFit(memo, row.Type == stArray ? std::clamp(row.MaxVal, 1, 8) : 1);
        bound = memo;
        component = memo;
        break;
    }
    case ccData: {
        auto *data = new TKVData(&page_);
        Assign(data->OnLoad, handlers_, row.OnLoad);
        Assign(data->OnStore, handlers_, row.OnStore);
        Assign(data->OnSetDefaultState, handlers_, row.OnSetDefault);
        Assign(data->OnAsString, handlers_, row.OnAsString);
        if (row.BytesText && !data->OnAsString) {
            if (!row.OnStore)
                Fault(std::string("a value text without a store handler: ") + row.Name);
            data->OnAsString = [text = row.BytesText](QObject *sender, QString &value) {
                value = DataText(*static_cast<TKVData *>(sender), text);
            };
        }
        Assign(data->OnSetEnableEvent, handlers_, row.OnSetEnable);
        bound = data;
        component = data;
        break;
    }
    case ccLabel: {
        auto *lamp = new TKVLabel(caption, panel);
        Assign(lamp->OnLoad, handlers_, row.OnLoad);
        bound = lamp;
        component = placed = lamp;
        break;
    }
    case ccWidget: {
        auto *widget = page_.findChild<QWidget *>(QLatin1String(row.Name));
        if (!widget) Fault(std::string("no widget named ") + row.Name);
        component = placed = widget;
        break;
    }
    }

    component->setObjectName(QLatin1String(row.Name));
    if (bound) {
        TComponentData &b = bound->Binding();
        b.LanAddr =
            static_cast<std::uint8_t>(row.LanAddr < 0 ? page_.DeviceAddress() : row.LanAddr);
        b.MemID = row.Mem;
        b.Addr = row.Addr;
        b.DataType = row.Type;
        b.StartBit = row.Bit;
        b.MaxVal = row.MaxVal;
        b.ReadOnlyAddr = row.ReadOnlyAddr;
        b.ReadOnlyBit = row.ReadOnlyBit;
        b.AutoUpdate = row.AutoUpdate;
        b.KeepOnClear = row.KeepOnClear;
    }
    const QString hint = Text(row.Hint);
    if (!hint.isEmpty()) {
        if (auto *widget = qobject_cast<QWidget *>(component)) widget->setToolTip(hint);
        if (placed && placed != component) placed->setToolTip(hint);
    }
    if (placed) panel->layout()->addWidget(placed);
    components_[row.Name] = component;
}

void TPageBuilder::AlignCaptions(TKVPanel *panel)
{
    // Left-hand captions of one panel get one width, so the controls start in one column.
    QList<TKVRadioGroup *> groups;
    QList<TKVTrackBar *> bars;
    int width = 0;
    for (TKVRadioGroup *group : panel->findChildren<TKVRadioGroup *>()) {
        if (group->LabelPosition() != lpLeft || group->Caption().isEmpty()) continue;
        width = std::max(width, group->CaptionWidth() + CaptionGap);
        groups << group;
    }
    for (TKVTrackBar *bar : panel->findChildren<TKVTrackBar *>()) {
        if (bar->ExtLabelPosition() != lpLeft || !bar->ExtLabel()) continue;
        width = std::max(width, bar->ExtLabel()->sizeHint().width() + bar->ExtLabelSpacing());
        bars << bar;
    }
    if (groups.size() + bars.size() < 2) return;
    for (TKVRadioGroup *group : std::as_const(groups))
        group->SetItemsLeft(width);
    for (TKVTrackBar *bar : std::as_const(bars)) {
        TKVBoundLabel *label = bar->ExtLabel();
        label->resize(width - bar->ExtLabelSpacing(), label->height());
        label->SetAutoSize(false);
    }
}

} // namespace korvan
