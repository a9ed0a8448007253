/*
 * A radio group bound to bits or a byte of device memory: each item becomes a TGroupButton in an
 * exclusive QButtonGroup, laid out column by column in a grid, while the caption is painted by
 * hand in the room the grid's margins leave beside, above or below the buttons. The selected index
 * is the value. A user toggle and SetItemIndex both end in Clicked, which restyles the caption and
 * notifies the page; updating_ keeps the toggles the group makes itself from reaching
 * ButtonToggled. LoadData decodes the byte by data type and selects; StoreData reads the byte,
 * encodes the selection into it and writes it back.
 */
#include "kvradiogroup.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>

#include "bound/boundcodec.h"
#include "bound/ecomp.h"
#include "controlhelpers.h"
#include "devmem/basedevicememoryitem.h"
#include "groupbutton.h"

namespace korvan {

namespace {

// Gap between a caption on the left and the buttons.
constexpr int CaptionGap = 8;

} // namespace

// Flat and with zero margins, the box keeps no room for a frame of its own; Arrange later makes
// the caption's room as grid margins.
TKVRadioGroup::TKVRadioGroup(QWidget *parent)
    : QGroupBox(parent), mark_(new TValueMark(this, this)), group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this))
{
    setFlat(true);
    QWidget::setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(6);
    grid_->setVerticalSpacing(0);
    group_->setExclusive(true);
    // idToggled fires both for the button being unchecked and for the one being checked;
    // ButtonToggled acts only on the checked one.
    connect(group_, &QButtonGroup::idToggled, this, &TKVRadioGroup::ButtonToggled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Arrange();
}

// The caption's width and height set the grid margins, so the layout is redone before the repaint
// draws the new text.
void TKVRadioGroup::SetCaption(const QString &caption)
{
    caption_ = caption;
    setAccessibleName(caption);
    Arrange();
    update();
}

void TKVRadioGroup::SetItems(const QStringList &items)
{
    items_ = items;
    RebuildButtons();
}

TGroupButton *TKVRadioGroup::Button(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_.at(index) : nullptr;
}

// Each button gets its index as its id, which ButtonToggled takes as the new item index. updating_
// keeps the re-checking of the kept index from counting as a user change.
void TKVRadioGroup::RebuildButtons()
{
    updating_ = true;
    for (TGroupButton *button : std::as_const(buttons_)) {
        group_->removeButton(button);
        delete button;
    }
    buttons_.clear();
    for (int i = 0; i < items_.size(); ++i) {
        auto *button = new TGroupButton(this, items_.at(i));
        group_->addButton(button, i);
        buttons_.append(button);
    }
    // Example: index 4 with three new items becomes 2; with no items it becomes -1 and no button
    // is checked. The clamp runs no change handling.
    if (itemIndex_ >= buttons_.size()) itemIndex_ = static_cast<int>(buttons_.size()) - 1;
    if (itemIndex_ >= 0) buttons_.at(itemIndex_)->setChecked(true);
    updating_ = false;
    Arrange();
}

void TKVRadioGroup::SetItemIndex(int index)
{
    // Example with three items: 7 becomes 2 and -5 becomes -1; with no buttons every index becomes
    // -1.
    index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
    if (index == itemIndex_) return;
    // Set while the buttons change so ButtonToggled ignores them and Clicked runs once below,
    // after itemIndex_ holds the new index.
    updating_ = true;
    if (index < 0) {
        // An exclusive group never unchecks its last button by itself.
        group_->setExclusive(false);
        if (QAbstractButton *checked = group_->checkedButton()) checked->setChecked(false);
        group_->setExclusive(true);
    } else {
        buttons_.at(index)->setChecked(true);
    }
    updating_ = false;
    itemIndex_ = index;
    // Selecting runs the full change handling; clearing only restyles the caption, with no signal,
    // no NotifyValueChange and no OnChange.
    if (index >= 0)
        Clicked();
    else
        UpdateCaptionStyle();
}

void TKVRadioGroup::SetColumns(int columns)
{
    // Arrange derives the row count from this, so the value must stay positive.
    columns_ = std::clamp(columns, 1, 16);
    Arrange();
}

void TKVRadioGroup::SetLabelPosition(TLabelPosition position)
{
    labelPosition_ = position;
    Arrange();
    update();
}

void TKVRadioGroup::SetItemsLeft(int pixels)
{
    // A negative room becomes 0, which lets the caption's own width decide.
    itemsLeft_ = std::max(0, pixels);
    Arrange();
    update();
}

void TKVRadioGroup::SetDefaultValue(int value)
{
    // Only the caption style follows; the selection is not changed.
    default_ = value;
    UpdateCaptionStyle();
}

// id is the button's index from RebuildButtons. Unchecks, and checks made by SetItemIndex or
// RebuildButtons, return here without effect, so each selection runs Clicked once.
void TKVRadioGroup::ButtonToggled(int id, bool checked)
{
    if (!checked || updating_) return;
    itemIndex_ = id;
    Clicked();
}

void TKVRadioGroup::Clicked()
{
    // Restyled before anything is told of the change, so handlers already see CaptionBold matching
    // the new index.
    UpdateCaptionStyle();
    emit ItemIndexChanged(itemIndex_);
    NotifyValueChange(*this, itemIndex_);
    if (OnChange) OnChange(this);
}

// Repaints only when the bold state flips. Example with default 0: selecting 1 makes the caption
// bold, selecting 0 clears it, and index -1 is never bold.
void TKVRadioGroup::UpdateCaptionStyle()
{
    mark_->SetHasValue(HasValue());
    const bool bold = HasValue() && !IsDefault();
    if (bold != captionBold_) {
        captionBold_ = bold;
        update();
    }
}

// Only a repaint: CaptionWidth already allows for the italic form, so the layout need not change.
void TKVRadioGroup::SetUnwritten(bool on)
{
    if (on == unwritten_) return;
    unwritten_ = on;
    update();
}

QFont TKVRadioGroup::CaptionFont() const
{
    QFont f = font();
    f.setBold(captionBold_);
    f.setItalic(unwritten_);
    return f;
}

int TKVRadioGroup::CaptionWidth() const
{
    if (caption_.isEmpty()) return 0;
    // Measured in the widest form the caption takes (bold, bold italic), exactly rather than
    // in whole pixels, so the buttons do not move when the markers come and go and the caption
    // is never cut.
    qreal widest = 0;
    for (const bool italic : {false, true}) {
        QFont f = font();
        f.setBold(true);
        f.setItalic(italic);
        widest = std::max(widest, QFontMetricsF(f).horizontalAdvance(caption_));
    }
    // The rounded-up advance plus one pixel: a caption 57.3 pixels wide gives 59.
    return int(std::ceil(widest)) + 1;
}

// Example: a caption 59 wide with ItemsLeft 40 reserves 67 (59 plus the 8-pixel gap); with
// ItemsLeft 100 it reserves 100. Without a caption nothing is reserved, whatever ItemsLeft is.
int TKVRadioGroup::CaptionReserve() const
{
    if (caption_.isEmpty()) return 0;
    // A given room left of the buttons is kept unless the caption needs more.
    return std::max(itemsLeft_, CaptionWidth() + CaptionGap);
}

void TKVRadioGroup::Arrange()
{
    // Deleting the taken layout items empties the grid; resetting every column's stretch clears
    // those left from a former, wider column count.
    while (grid_->count() > 0)
        delete grid_->takeAt(0);
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnStretch(c, 0);

    // The 2 extra pixels keep the caption row off the buttons.
    const int captionHeight = caption_.isEmpty() ? 0 : fontMetrics().height() + 2;
    QMargins m(0, 0, 0, 0);
    switch (labelPosition_) {
    case lpLeft:
        m.setLeft(CaptionReserve());
        break;
    case lpRight:
        m.setRight(CaptionReserve());
        break;
    case lpAbove:
        m.setTop(captionHeight);
        break;
    case lpBelow:
        m.setBottom(captionHeight);
        break;
    }
    grid_->setContentsMargins(m);
    // Above or below the buttons the caption needs the group at least as wide as itself.
    const bool over = labelPosition_ == lpAbove || labelPosition_ == lpBelow;
    setMinimumWidth(over ? CaptionWidth() : 0);

    const int count = static_cast<int>(buttons_.size());
    if (count == 0) return;
    // Column by column: rows first, then the next column.
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i)
        grid_->addWidget(buttons_.at(i), i % rows, i / rows);
    for (int c = 0; c < columns_; ++c)
        grid_->setColumnStretch(c, 1);
    for (TGroupButton *button : std::as_const(buttons_))
        button->show();
}

// Beside the buttons, the rect spans the reserve less the gap, so the gap stays between caption
// and buttons. Example: a reserve of 67 gives 59 pixels, at x 0 on the left or at width - 59 on
// the right. With no buttons the rect spans the whole height.
QRect TKVRadioGroup::CaptionRect() const
{
    const int h = QFontMetrics(CaptionFont()).height();
    const QRect r = rect();
    // Beside the buttons the caption lines up with the first row.
    int rowTop = 0;
    int rowHeight = r.height();
    if (!buttons_.isEmpty()) {
        rowTop = buttons_.first()->geometry().top();
        rowHeight = buttons_.first()->geometry().height();
    }
    const int sideWidth = std::max(0, CaptionReserve() - CaptionGap);
    switch (labelPosition_) {
    case lpAbove:
        return {0, 0, r.width(), h};
    case lpBelow:
        return {0, r.height() - h, r.width(), h};
    case lpLeft:
        return {0, rowTop, sideWidth, rowHeight};
    case lpRight:
        return {r.width() - sideWidth, rowTop, sideWidth, rowHeight};
    }
    return {};
}

// QGroupBox's own painting is not called, so neither its frame nor its title is drawn.
void TKVRadioGroup::paintEvent(QPaintEvent *)
{
    // No frame: only the caption.
    if (caption_.isEmpty()) return;
    QPainter p(this);
    const QFont f = CaptionFont();
    p.setFont(f);
    // The unwritten colour is used only while enabled; a disabled group draws its caption in the
    // disabled text colour either way.
    p.setPen(unwritten_ && isEnabled() ? UnwrittenColor()
                                       : palette().color(isEnabled() ? QPalette::Active
                                                                     : QPalette::Disabled,
                                                         QPalette::WindowText));
    const QRect r = CaptionRect();
    // A caption wider than its rect ends in an ellipsis; above or below the buttons, the minimum
    // width from Arrange normally prevents this.
    const QString text = QFontMetrics(f).elidedText(caption_, Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void TKVRadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The group box recomputes its frame margins here; it has no frame.
        QWidget::setContentsMargins(0, 0, 0, 0);
        // A new font changes the caption's measured width and height, so the margins and the
        // minimum width are recomputed.
        Arrange();
        break;
    default:
        break;
    }
}

void TKVRadioGroup::LoadData()
{
    // Only the read is guarded; decoding and the throw for a wrong type run outside GuardInit.
    std::uint8_t b = 0;
    GuardInit(*this, [&] {
        ApplyReadOnlyRule(this, *this);
        b = RequireMem(*this).GetByte(GetAddr());
    });
    int value = 0;
    switch (GetDataType()) {
    // Decoded values past the item count are clamped by SetItemIndex: a nibble of 9 with four
    // items selects the last item.
    case stBit:
        value = DecodeBit(b, GetStartBit());
        break;
    case stBits:
        value = DecodeBits(b, GetStartBit());
        break;
    case stByteLo:
        value = DecodeNibble(b, false);
        break;
    case stByteHi:
        value = DecodeNibble(b, true);
        break;
    case stByte:
        value = b;
        // Only stByte values pass through OnLoad, which may replace the index to select.
        if (OnLoad) OnLoad(this, b, value);
        break;
    case stBitArray:
        value = DecodeBitField(b, GetStartBit(), GetMaxVal());
        break;
    default:
        throw EComp::InvalidType(ComponentName(), GetDataType());
    }
    // A value equal to the current index runs no change handling.
    SetItemIndex(value);
}

void TKVRadioGroup::StoreData()
{
    // Nothing selected means nothing known: the byte stays as the module has it.
    if (!IsSelfEnabled(this) || itemIndex_ < 0) return;
    GuardInit(*this, [this] {
        TBaseDeviceMemoryItem &mem = RequireMem(*this);
        const int addr = GetAddr();
        // Read first so that each encoder keeps the bits outside its field.
        std::uint8_t b = mem.GetByte(addr);
        switch (GetDataType()) {
        case stBit:
            // Any index other than 1 writes a 0 bit.
            b = EncodeBit(b, GetStartBit(), itemIndex_ == 1 ? 1 : 0);
            break;
        case stBits:
            b = EncodeBits(b, GetStartBit(), itemIndex_);
            break;
        case stByteLo:
            b = EncodeNibble(b, false, itemIndex_);
            break;
        case stByteHi:
            b = EncodeNibble(b, true, itemIndex_);
            break;
        case stByte: {
            int value = itemIndex_;
            if (OnStore) OnStore(this, itemIndex_, value);
            // Only the low 8 bits are written: an OnStore result of 300 stores 44.
            b = static_cast<std::uint8_t>(value & 0xFF);
            break;
        }
        case stBitArray:
            b = EncodeBitField(b, GetStartBit(), GetMaxVal(), itemIndex_);
            break;
        // Other types leave the byte as read, and it is written back unchanged.
        default:
            break;
        }
        mem.SetByte(addr, b);
    });
}

QString TKVRadioGroup::AsString() const
{
    // ValueText is asked even with no selection, when itemIndex_ is -1.
    if (ValueText) return ValueText(itemIndex_);
    return itemIndex_ >= 0 && itemIndex_ < items_.size() ? items_.at(itemIndex_) : QString();
}

void TKVRadioGroup::SyncValue(IBoundControl *sender, int value)
{
    // A synced value goes through SetItemIndex and is clamped to the items like any other.
    if (ShouldSync(sender)) SetItemIndex(value);
}

} // namespace korvan
