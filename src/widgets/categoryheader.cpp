/*
 * A caption bar drawn as a button for one TCategoryPanel. It reads its options and colours from
 * the category and the category's list each time it paints, so a change there only needs a repaint
 * or a geometry update. sizeHint and paintEvent use the same caption font and the same margins, so
 * the width asked for matches the width drawn. Keyboard moves between categories go through the
 * list's FocusCategory, and gaining focus scrolls the bar into view.
 */
#include "categoryheader.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "categorypanel.h"
#include "categorypanels.h"

namespace korvan {

namespace {

constexpr int SignSize = 9;
constexpr int Margin = 4;

} // namespace

TCategoryHeader::TCategoryHeader(TCategoryPanel *category)
    : QAbstractButton(category), category_(category)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QFont TCategoryHeader::CaptionFont() const
{
    QFont f = font();
    // Bold changes the text width, which is why the list's Restyle also asks the bar to update its
    // geometry.
    f.setBold(category_->List()->Options().testFlag(TCategoryPanels::coBoldCaptions));
    return f;
}

QSize TCategoryHeader::sizeHint() const
{
    const QFontMetrics fm(CaptionFont());
    // With a font height of 16, the bar is 16 + 2 * 4 = 24 pixels high; the width is the caption
    // plus the sign plus four margins.
    const int h = std::max(fm.height(), SignSize) + 2 * Margin;
    return {fm.horizontalAdvance(text()) + SignSize + 4 * Margin, h};
}

QSize TCategoryHeader::minimumSizeHint() const
{
    // Only the sign and its margins are required; paintEvent elides the caption to whatever width
    // is left.
    return {SignSize + 2 * Margin, sizeHint().height()};
}

QRect TCategoryHeader::SignRect() const
{
    // Centred vertically, e.g. a 24 pixel bar puts the 9 pixel square at y = (24 - 9) / 2 = 7.
    return {Margin, (height() - SignSize) / 2, SignSize, SignSize};
}

void TCategoryHeader::paintEvent(QPaintEvent *)
{
    const TCategoryPanels::TOptions options = category_->List()->Options();
    QPainter p(this);
    const QRect r = rect();
    if (options.testFlag(TCategoryPanels::coGradientFill)) {
        const bool vertical = category_->List()->GradientDirection() == TCategoryPanels::gdVertical;
        // The gradient runs from the category colour at the top or left edge to the gradient
        // colour at the bottom or right edge.
        QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
        g.setColorAt(0, category_->Color());
        g.setColorAt(1, category_->GradientColor());
        p.fillRect(r, g);
    } else {
        p.fillRect(r, category_->Color());
    }
    if (options.testFlag(TCategoryPanels::coCaptionBorder)) {
        p.setPen(category_->Color().darker(150));
        // Shrinking by one pixel keeps the right and bottom edges of the 1 pixel outline inside
        // the bar.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }

    int textLeft = Margin;
    if (options.testFlag(TCategoryPanels::coPlusMinus)) {
        const QRect s = SignRect();
        p.setPen(palette().color(QPalette::WindowText));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRect(s.adjusted(0, 0, -1, -1));
        const int cy = s.top() + SignSize / 2;
        const int cx = s.left() + SignSize / 2;
        p.drawLine(s.left() + 2, cy, s.right() - 2, cy);
        // The horizontal stroke is always drawn; the vertical one only on a collapsed category, so
        // the sign reads plus when the category can be opened.
        if (category_->Collapsed()) p.drawLine(cx, s.top() + 2, cx, s.bottom() - 2);
        // With the sign shown, the text starts at 4 + 9 + 4 = 17 pixels.
        textLeft = s.right() + 1 + Margin;
    }

    if (options.testFlag(TCategoryPanels::coShowCaptions)) {
        QFont font = CaptionFont();
        font.setItalic(category_->Marked());
        p.setFont(font);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::WindowText));
        const QRect textRect = r.adjusted(textLeft, 0, -Margin, 0);
        // A category with changes not written yet says so after its caption.
        const QString star = category_->Marked() ? QStringLiteral(" *") : QString();
        const QFontMetrics metrics(font);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   metrics.elidedText(text(), Qt::ElideRight,
                                      textRect.width() - metrics.horizontalAdvance(star)) +
                       star);
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = r.adjusted(1, 1, -1, -1);
        option.backgroundColor = category_->Color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TCategoryHeader::keyPressEvent(QKeyEvent *event)
{
    TCategoryPanels *list = category_->List();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A click reaches TCategoryPanel::Toggle through the connection made in its constructor.
        click();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Right:
        category_->SetCollapsed(false);
        return;
    case Qt::Key_Minus:
    case Qt::Key_Left:
        category_->SetCollapsed(true);
        return;
    case Qt::Key_Up:
        list->FocusCategory(category_, -1);
        return;
    case Qt::Key_Down:
        list->FocusCategory(category_, 1);
        return;
    case Qt::Key_Home:
        // Offsets of a full list length are clamped by FocusCategory to the first or last
        // category.
        list->FocusCategory(category_, -list->Count());
        return;
    case Qt::Key_End:
        list->FocusCategory(category_, list->Count());
        return;
    default:
        // Other keys, Space among them, keep the button's usual handling.
        QAbstractButton::keyPressEvent(event);
    }
}

void TCategoryHeader::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // Runs for any way focus arrives, mouse clicks included.
    category_->List()->RevealVertically(this);
}

} // namespace korvan
