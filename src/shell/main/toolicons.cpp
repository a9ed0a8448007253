#include "toolicons.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>

#include "widgets/drawnicon.h"

namespace korvan {

namespace {

const QColor Blue(0x2F, 0x6D, 0xB5);
const QColor Green(0x2E, 0x85, 0x40);
const QColor Amber(0xC9, 0x82, 0x12);

QPointF OnCircle(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    // Degrees counted anticlockwise from three o'clock, as on paper (y grows downwards).
    return centre + QPointF(radius * std::cos(a), -radius * std::sin(a));
}

// An arc of a circle with an arrowhead at its end; sweep > 0 runs anticlockwise.
void ArcArrow(QPainter &p, const QColor &colour, QPointF centre, double radius, double start,
              double sweep)
{
    QPainterPath arc;
    arc.arcMoveTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start);
    arc.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start,
              sweep);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(arc);

    // The head points along the arc's direction at its end.
    const double end = start + sweep;
    const QPointF tip = OnCircle(centre, radius, end);
    const double along = end + (sweep > 0 ? 90.0 : -90.0); // tangent direction, in degrees
    const QPointF ahead = OnCircle(QPointF(0, 0), 4.2, along);
    const QPointF side = OnCircle(QPointF(0, 0), 3.6, along + 90.0);
    QPolygonF head;
    head << tip + ahead << tip + side << tip - side;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
}

void DrawPages(QPainter &p, const TIconInk &ink)
{
    // A sheet with lines, and a magnifying glass over its corner.
    p.setPen(QPen(ink.Line, 1.2));
    p.setBrush(ink.Paper);
    p.drawRoundedRect(QRectF(3.5, 2.5, 13, 18), 1.5, 1.5);
    for (double y : {7.0, 10.0, 13.0})
        p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
    p.setPen(QPen(ink.Accent, 2.0));
    p.setBrush(ink.Paper);
    p.drawEllipse(QPointF(15.5, 15.0), 4.0, 4.0);
    p.setPen(QPen(ink.Accent, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18.5, 18.0), QPointF(21.5, 21.0));
}

void DrawRead(QPainter &p, const TIconInk &ink)
{
    // Two arrows chasing each other round: read everything anew.
    ArcArrow(p, ink.Accent, QPointF(12, 12), 7.5, 100, -140);
    ArcArrow(p, ink.Accent, QPointF(12, 12), 7.5, 280, -140);
}

void DrawWrite(QPainter &p, const TIconInk &ink)
{
    // A diskette: the body, its shutter and its label.
    QPainterPath body;
    body.moveTo(3, 3);
    body.lineTo(18, 3);
    body.lineTo(21, 6);
    body.lineTo(21, 21);
    body.lineTo(3, 21);
    body.closeSubpath();
    p.setPen(QPen(ink.Line, 1.0));
    p.setBrush(ink.Accent);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.Enabled ? QColor(0xD8, 0xDE, 0xE6) : ink.Paper);
    p.drawRect(QRectF(7, 3.5, 9, 6));
    p.setBrush(ink.Accent);
    p.drawRect(QRectF(12.5, 4.5, 2, 4));
    p.setBrush(ink.Paper);
    p.drawRoundedRect(QRectF(6, 12.5, 12, 8), 1, 1);
    p.setPen(QPen(ink.Line, 0.8));
    p.drawLine(QPointF(8, 15.5), QPointF(16, 15.5));
    p.drawLine(QPointF(8, 18), QPointF(16, 18));
}

void DrawDefaults(QPainter &p, const TIconInk &ink)
{
    // An arrow turning back round to a mark in the middle: back to the factory values.
    ArcArrow(p, ink.Accent, QPointF(12, 12.5), 7.5, 60, 280);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.Line);
    p.drawEllipse(QPointF(12, 12.5), 2.3, 2.3);
}

void DrawStep(QPainter &p, const TIconInk &ink, bool forward)
{
    // A round button with an arrow across it.
    p.setPen(Qt::NoPen);
    p.setBrush(ink.Accent);
    p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    const QColor arrow = ink.Enabled ? QColor(Qt::white) : ink.Paper;
    p.setPen(QPen(arrow, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double dir = forward ? 1.0 : -1.0;
    p.drawLine(QPointF(12 - 5 * dir, 12), QPointF(12 + 5 * dir, 12));
    p.drawLine(QPointF(12 + 5 * dir, 12), QPointF(12 + 1 * dir, 8));
    p.drawLine(QPointF(12 + 5 * dir, 12), QPointF(12 + 1 * dir, 16));
}

void DrawSettings(QPainter &p, const TIconInk &ink)
{
    // A gear wheel of eight teeth with its hole.
    QPolygonF outline;
    for (int tooth = 0; tooth < 8; ++tooth) {
        const double c = tooth * 45.0;
        outline << OnCircle(QPointF(12, 12), 7.4, c - 17) << OnCircle(QPointF(12, 12), 10.2, c - 9)
                << OnCircle(QPointF(12, 12), 10.2, c + 9) << OnCircle(QPointF(12, 12), 7.4, c + 17);
    }
    QPainterPath gear;
    gear.setFillRule(Qt::OddEvenFill);
    gear.addPolygon(outline);
    gear.closeSubpath();
    gear.addEllipse(QPointF(12, 12), 3.0, 3.0);
    p.setPen(QPen(ink.Line, 0.8));
    p.setBrush(ink.Enabled ? QColor(0x6A, 0x72, 0x7C) : ink.Paper);
    p.drawPath(gear);
}

} // namespace

QIcon ToolIcon(TToolPicture picture)
{
    switch (picture) {
    case TToolPicture::Pages:
        return TDrawnIcon::Make(DrawPages, Blue);
    case TToolPicture::Read:
        return TDrawnIcon::Make(DrawRead, Blue);
    case TToolPicture::Write:
        return TDrawnIcon::Make(DrawWrite, Blue);
    case TToolPicture::Defaults:
        return TDrawnIcon::Make(DrawDefaults, Amber);
    case TToolPicture::Back:
        return TDrawnIcon::Make([](QPainter &p, const TIconInk &ink) { DrawStep(p, ink, false); },
                                Green);
    case TToolPicture::Forward:
        return TDrawnIcon::Make([](QPainter &p, const TIconInk &ink) { DrawStep(p, ink, true); },
                                Green);
    case TToolPicture::Settings:
        return TDrawnIcon::Make(DrawSettings);
    }
    return {};
}

} // namespace korvan
