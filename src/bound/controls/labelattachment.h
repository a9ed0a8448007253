#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QVector>

#include "labelposition.h"

class QWidget;

namespace korvan {

class TKVBoundLabel;

// Keeps a control's attached labels beside it: each label sits on its side (above, below,
// left, right) at its spacing, and follows the control's parent, visibility and enabled
// state. The labels are siblings of the control; they are placed again whenever the control
// moves or resizes and whenever a label changes its size.
class TLabelAttachment : public QObject
{
    Q_OBJECT

public:
    explicit TLabelAttachment(QWidget *owner);

    // Attaches a label; it is placed at once.
    void Attach(TKVBoundLabel *label, TLabelPosition position, int spacing);
    void SetPosition(const TKVBoundLabel *label, TLabelPosition position);
    void SetSpacing(const TKVBoundLabel *label, int spacing);
    TLabelPosition Position(const TKVBoundLabel *label) const;
    int Spacing(const TKVBoundLabel *label) const;

    // Places every label from the owner's geometry.
    void Place();
    // Room the labels need around the owner, for a container that holds the owner.
    QMargins Margins() const;

signals:
    // A label's size, side or spacing changed, or a label went away.
    void LayoutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TEntry
    {
        QPointer<TKVBoundLabel> Label;
        const QObject *Key; // the label as an object, for its destroyed notice
        TLabelPosition Position;
        int Spacing;
    };
    TEntry *Find(const TKVBoundLabel *label);
    const TEntry *Find(const TKVBoundLabel *label) const;
    void PlaceOne(const TEntry &entry);
    void Follow(TKVBoundLabel *label);

    QWidget *owner_;
    QVector<TEntry> entries_;
};

} // namespace korvan
