/*
 * One category: a header button above a body widget that holds the content panel, in a vertical
 * layout with no gaps. A click on the header toggles the collapsed state, which hides or shows the
 * body and emits CollapsedChanged for the list. Colours left invalid fall back to the owning
 * list's. Restyle takes the list's body colour and is called again by the list when its style
 * changes.
 */
#include "categorypanel.h"

#include <QVBoxLayout>

#include "categoryheader.h"
#include "categorypanels.h"

namespace korvan {

// Created without a parent; inserting it into the list's layout makes it a child of the list's
// column.
TCategoryPanel::TCategoryPanel(TCategoryPanels *list, const QString &caption, QWidget *content)
    : QWidget(nullptr), list_(list), header_(new TCategoryHeader(this)), body_(new QWidget(this))
{
    header_->setText(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_);
    auto *bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(2, 2, 2, 2);
    bodyLayout->setSpacing(0);
    connect(header_, &QAbstractButton::clicked, this, &TCategoryPanel::Toggle);
    SetContent(content);
    // Called last so the body takes the list's colour from the start.
    Restyle();
}

QString TCategoryPanel::Caption() const
{
    return header_->text();
}

void TCategoryPanel::SetCaption(const QString &caption)
{
    header_->setText(caption);
    // The header's size hint depends on its text, so the layout has to ask again.
    header_->updateGeometry();
}

void TCategoryPanel::SetMarked(bool marked)
{
    if (marked == marked_) return;
    marked_ = marked;
    header_->update();
}

void TCategoryPanel::SetCollapsed(bool collapsed)
{
    // Setting the same state again emits nothing, so the list's stretch and CategoryToggled only
    // react to real changes.
    if (collapsed_ == collapsed) return;
    collapsed_ = collapsed;
    body_->setVisible(!collapsed);
    // Repaints the plus/minus sign.
    header_->update();
    emit CollapsedChanged(collapsed);
}

void TCategoryPanel::SetContent(QWidget *content)
{
    if (content == content_) return;
    // The old panel keeps the body as its parent; content_ is a QPointer, so it reads null if the
    // panel is deleted elsewhere.
    if (content_) body_->layout()->removeWidget(content_);
    content_ = content;
    if (content) {
        content->setParent(body_);
        body_->layout()->addWidget(content);
        // Shown now only when it would not come up with the list: showing a widget lays it
        // out at once, and the list is laid out again when it is shown.
        if (body_->isVisible() ||
            (content->isHidden() && content->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            content->show();
    }
}

QColor TCategoryPanel::Color() const
{
    // An invalid colour, such as a default QColor passed to SetColor, makes the category follow
    // the list's colour again.
    return color_.isValid() ? color_ : list_->CategoryColor();
}

QColor TCategoryPanel::GradientColor() const
{
    return gradientColor_.isValid() ? gradientColor_ : list_->GradientColor();
}

void TCategoryPanel::SetColor(const QColor &color)
{
    color_ = color;
    header_->update();
}

void TCategoryPanel::SetGradientColor(const QColor &color)
{
    gradientColor_ = color;
    header_->update();
}

void TCategoryPanel::Restyle()
{
    QPalette pal = body_->palette();
    pal.setColor(QPalette::Window, list_->BodyColor());
    body_->setPalette(pal);
    // Without an automatic fill, the palette's Window colour would not be painted behind the
    // content.
    body_->setAutoFillBackground(true);
    header_->updateGeometry();
    header_->update();
}

} // namespace korvan
