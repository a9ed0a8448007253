/*
 * Keeps each attached label beside its owner widget by filtering the owner's move, resize, parent,
 * show/hide and enabled events. Attach records a label with its side and spacing, hooks the
 * label's PlacementChanged and destroyed signals, makes it a sibling of the owner and places it.
 * Place and PlaceOne compute label positions from the owner's geometry. Margins reports the room
 * the visible labels need, and LayoutChanged tells a host holding the owner to ask for it again.
 */
#include "labelattachment.h"

#include <QEvent>
#include <QWidget>

#include "controlhelpers.h"
#include "kvboundlabel.h"

namespace korvan {

namespace {

// Hidden by a hide() of its own, not merely not shown yet.
bool ExplicitlyHidden(const QWidget *widget)
{
    // Both attributes are needed: a widget that was never shown also has WA_WState_Hidden set, but
    // only an explicit show() or hide() sets WA_WState_ExplicitShowHide, so an owner not shown yet
    // still counts as visible here.
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

} // namespace

TLabelAttachment::TLabelAttachment(QWidget *owner) : QObject(owner), owner_(owner)
{
    // The filter sits on the owner itself, so every event the owner receives passes through
    // eventFilter first; the attachment is a child of the owner and is freed with it.
    owner->installEventFilter(this);
}

void TLabelAttachment::Attach(TKVBoundLabel *label, TLabelPosition position, int spacing)
{
    // The label is stored twice: the QPointer turns null when the label is freed, while Key keeps
    // the raw address so the destroyed handler can still find the entry to remove.
    entries_.append({label, label, position, spacing});
    // When the label reports a placement change, it alone is placed again and the host is told to
    // recompute margins.
    connect(label, &TKVBoundLabel::PlacementChanged, this, [this, label] {
        if (const TEntry *entry = Find(label)) PlaceOne(*entry);
        emit LayoutChanged();
    });
    // A freed label is forgotten.
    connect(label, &QObject::destroyed, this, [this](QObject *gone) {
        // Matching is on Key, not Label, because the entry's QPointer may already read null by the
        // time destroyed fires.
        entries_.removeIf([gone](const TEntry &e) { return e.Key == gone; });
        emit LayoutChanged();
    });
    // Follow runs before PlaceOne so the label is a sibling of the owner before it is moved in the
    // parent's coordinates.
    Follow(label);
    PlaceOne(entries_.last());
}

TLabelAttachment::TEntry *TLabelAttachment::Find(const TKVBoundLabel *label)
{
    // Returns the first entry for the label, or null when the label is not attached.
    for (TEntry &entry : entries_)
        if (entry.Label == label) return &entry;
    return nullptr;
}

const TLabelAttachment::TEntry *TLabelAttachment::Find(const TKVBoundLabel *label) const
{
    for (const TEntry &entry : entries_)
        if (entry.Label == label) return &entry;
    return nullptr;
}

void TLabelAttachment::SetPosition(const TKVBoundLabel *label, TLabelPosition position)
{
    // An unknown label or an unchanged value does nothing, so LayoutChanged fires only on a real
    // change; SetSpacing follows the same rule.
    if (TEntry *entry = Find(label); entry && entry->Position != position) {
        entry->Position = position;
        PlaceOne(*entry);
        emit LayoutChanged();
    }
}

void TLabelAttachment::SetSpacing(const TKVBoundLabel *label, int spacing)
{
    if (TEntry *entry = Find(label); entry && entry->Spacing != spacing) {
        entry->Spacing = spacing;
        PlaceOne(*entry);
        emit LayoutChanged();
    }
}

TLabelPosition TLabelAttachment::Position(const TKVBoundLabel *label) const
{
    const TEntry *entry = Find(label);
    // An unattached label reports lpLeft here and a spacing of 0 below.
    return entry ? entry->Position : lpLeft;
}

int TLabelAttachment::Spacing(const TKVBoundLabel *label) const
{
    const TEntry *entry = Find(label);
    return entry ? entry->Spacing : 0;
}

void TLabelAttachment::Place()
{
    for (const TEntry &entry : std::as_const(entries_))
        PlaceOne(entry);
}

void TLabelAttachment::PlaceOne(const TEntry &entry)
{
    TKVBoundLabel *label = entry.Label;
    if (!label) return;
    // The owner's geometry is in its parent's coordinates, which the sibling labels share, so no
    // mapping is needed. Example: owner at (100,20) sized 200x24, label 60x16, spacing 4, lpLeft
    // with tlCenter gives (36,24): x = 100-60-4, y = 20+(24-16)/2.
    const QRect o = owner_->geometry();
    const int w = label->width();
    const int h = label->height();
    // side is the label's top for lpLeft and lpRight only; lpAbove and lpBelow ignore Layout and
    // align the label's left edge with the owner's.
    int side = o.top();
    switch (label->Layout()) {
    case tlTop:
        break;
    case tlCenter:
        side = o.top() + (o.height() - h) / 2;
        break;
    case tlBottom:
        side = o.top() + o.height() - h;
        break;
    }
    switch (entry.Position) {
    case lpAbove:
        label->move(o.left(), o.top() - h - entry.Spacing);
        break;
    case lpBelow:
        label->move(o.left(), o.top() + o.height() + entry.Spacing);
        break;
    case lpLeft:
        label->move(o.left() - w - entry.Spacing, side);
        break;
    case lpRight:
        label->move(o.left() + o.width() + entry.Spacing, side);
        break;
    }
}

QMargins TLabelAttachment::Margins() const
{
    QMargins m;
    for (const TEntry &entry : entries_) {
        // Freed and explicitly hidden labels take no room. On each side the largest label plus its
        // spacing wins: two left labels 60 and 40 wide with spacing 4 need a left margin of 64.
        if (!entry.Label || ExplicitlyHidden(entry.Label)) continue;
        const int w = entry.Label->width() + entry.Spacing;
        const int h = entry.Label->height() + entry.Spacing;
        switch (entry.Position) {
        case lpAbove:
            m.setTop(std::max(m.top(), h));
            break;
        case lpBelow:
            m.setBottom(std::max(m.bottom(), h));
            break;
        case lpLeft:
            m.setLeft(std::max(m.left(), w));
            break;
        case lpRight:
            m.setRight(std::max(m.right(), w));
            break;
        }
    }
    return m;
}

void TLabelAttachment::Follow(TKVBoundLabel *label)
{
    // setParent runs only when the parent differs, because reparenting hides a widget; visibility
    // is set again two lines below either way.
    if (label->parentWidget() != owner_->parentWidget()) label->setParent(owner_->parentWidget());
    // The label takes the owner's enabled state as IsSelfEnabled reports it.
    label->setEnabled(IsSelfEnabled(owner_));
    // A label shows while its owner is not hidden (and so with the owner's parent).
    label->setVisible(owner_->parentWidget() && !ExplicitlyHidden(owner_));
}

bool TLabelAttachment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == owner_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            // Margins depend only on label sizes, sides and spacing, not on the owner's geometry,
            // so a move or resize only repositions the labels.
            Place();
            break;
        case QEvent::ParentChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::EnabledChange:
            // Parent, visibility and enabled changes are copied to every live label, and then all
            // the labels are placed again.
            for (const TEntry &entry : std::as_const(entries_))
                if (entry.Label) Follow(entry.Label);
            Place();
            // An enabled change does not alter which labels take room, so only the other three
            // events ask the host for new margins.
            if (event->type() != QEvent::EnabledChange) emit LayoutChanged();
            break;
        default:
            break;
        }
    }
    // The event is never consumed; the owner still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace korvan
