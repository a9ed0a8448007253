/*
 * A caption label that shows its owner's name and follows renames until a caption is set. It emits
 * PlacementChanged after any change of text, font, AutoSize or layout, so the owner can place it
 * again.
 */
#include "kvboundlabel.h"

#include <QEvent>

namespace korvan {

TKVBoundLabel::TKVBoundLabel(QWidget *owner, const QString &name)
    : QLabel(owner->parentWidget()), owner_(owner)
{
    setObjectName(name);
    setBuddy(owner);
    QLabel::setText(owner->objectName());
    Fit();
    // Until a caption is set, the label shows its owner's name.
    connect(owner, &QObject::objectNameChanged, this, [this](const QString &ownerName) {
        if (named_) {
            QLabel::setText(ownerName);
            Fit();
        }
    });
}

void TKVBoundLabel::SetLayout(TTextLayout layout)
{
    if (layout_ == layout) return;
    layout_ = layout;
    emit PlacementChanged();
}

void TKVBoundLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    Fit();
}

void TKVBoundLabel::setText(const QString &text)
{
    // Any call, even with the same text, stops the label from following the owner's name.
    named_ = false;
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    Fit();
}

void TKVBoundLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Fit();
}

void TKVBoundLabel::Fit()
{
    if (autoSize_) resize(sizeHint());
    emit PlacementChanged();
}

} // namespace korvan
