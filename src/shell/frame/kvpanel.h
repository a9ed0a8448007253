#pragma once

#include <QFrame>

#include "catalogue/pagetable.h"

namespace korvan {

// A page's panel: a container with a caption and a raised border. A panel with a caption and
// no side becomes a category of its page (the caption moves to the category, the border
// goes); the others stay as they are. Bound controls on a panel share its availability.
class TKVPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TKVPanel(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption) { caption_ = caption; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align) { align_ = align; }
    // A category made of this panel starts collapsed.
    bool StartCollapsed() const { return startCollapsed_; }
    void SetStartCollapsed(bool on) { startCollapsed_ = on; }
    // Takes the page's colour instead of its parent's.
    void SetColor(const QColor &color);

private:
    QString caption_;
    TAlign align_ = alNone;
    bool startCollapsed_ = false;
};

} // namespace korvan
