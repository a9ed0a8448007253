/*
 * Replaces four of the base style's standard pictures with icons drawn when painted and leaves
 * everything else to the base style. Install wraps a new style of the application's current kind
 * in this proxy and sets it as the application style. standardIcon answers the toolbar extension,
 * close and float pictures with function-local static icons. Each is built once through
 * TDrawnIcon::Make from the drawing functions in this file.
 */
#include "programstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>

#include "drawnicon.h"

namespace korvan {

namespace {

// Two chevrons pointing along the bar's overflow: right, or down for a vertical bar.
void DrawMore(QPainter &p, const TIconInk &ink, bool down)
{
    p.setPen(QPen(ink.Line, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Two chevrons at x 6 and x 12.5, each 5.5 units deep, spanning y 6 to 18 in the 24-unit box.
    for (double at : {6.0, 12.5}) {
        QPolygonF chevron;
        chevron << QPointF(at, 6) << QPointF(at + 5.5, 12) << QPointF(at, 18);
        if (down) {
            // Swapping x and y mirrors the chevron across the diagonal, so one that points right
            // now points down.
            for (QPointF &point : chevron)
                point = QPointF(point.y(), point.x());
        }
        p.drawPolyline(chevron);
    }
}

void DrawClose(QPainter &p, const TIconInk &ink)
{
    p.setPen(QPen(ink.Line, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

// Two windows over each other: the docked window comes off the main window.
void DrawFloat(QPainter &p, const TIconInk &ink)
{
    p.setPen(QPen(ink.Line, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(9, 4, 11, 10));
    // The front window is filled with Paper so that the back window's outline does not show
    // through it.
    p.setBrush(ink.Paper);
    p.drawRect(QRectF(4, 10, 11, 10));
    p.drawLine(QPointF(4, 12.5), QPointF(15, 12.5));
}

} // namespace

TProgramStyle::TProgramStyle(QStyle *base) : QProxyStyle(base) {}

void TProgramStyle::Install()
{
    // If the style is already this proxy it is left as it is, so a second call does not wrap one
    // proxy in another.
    if (qobject_cast<TProgramStyle *>(QApplication::style())) return;
    // A style of the same kind as the application's: the proxy owns its base.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new TProgramStyle(base));
}

QIcon TProgramStyle::standardIcon(StandardPixmap picture, const QStyleOption *option,
                                  const QWidget *widget) const
{
    switch (picture) {
    case SP_ToolBarHorizontalExtensionButton: {
        // Built on the first request; every later call returns the same icon, and its picture is
        // drawn only when painted.
        static const QIcon icon =
            TDrawnIcon::Make([](QPainter &p, const TIconInk &ink) { DrawMore(p, ink, false); });
        return icon;
    }
    case SP_ToolBarVerticalExtensionButton: {
        static const QIcon icon =
            TDrawnIcon::Make([](QPainter &p, const TIconInk &ink) { DrawMore(p, ink, true); });
        return icon;
    }
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton: {
        static const QIcon icon = TDrawnIcon::Make(DrawClose);
        return icon;
    }
    case SP_TitleBarNormalButton: {
        static const QIcon icon = TDrawnIcon::Make(DrawFloat);
        return icon;
    }
    default:
        return QProxyStyle::standardIcon(picture, option, widget);
    }
}

} // namespace korvan
