#pragma once

#include <QLabel>
#include <QPointer>

#include "labelposition.h"

namespace korvan {

// A caption label attached to a control (a track bar's ExtLabel and ValueLabel, a labeled
// memo's ExtLabel). Its owner places it beside itself and it follows the owner's parent,
// visibility and enabled state; the label only decides its own size. Its first caption is the
// owner's name, and its mnemonic focuses the owner.
class TKVBoundLabel : public QLabel
{
    Q_OBJECT

public:
    TKVBoundLabel(QWidget *owner, const QString &name);

    QWidget *Owner() const { return owner_; }
    // Vertical placement beside the owner.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    // With AutoSize on (the default) the label is as large as its text.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);

    // Sets the caption and resizes the label; the owner then places it again.
    void setText(const QString &text);

signals:
    // The label's size or layout changed: its owner must place it again.
    void PlacementChanged();

protected:
    void changeEvent(QEvent *event) override;

private:
    void Fit();

    QPointer<QWidget> owner_;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool named_ = true; // the caption is still the owner's name
};

} // namespace korvan
