#pragma once

#include <QRect>

#include "catalogue/iomodel.h"

class QColor;
class QPainter;

namespace korvan::io {

// The pictures of the outputs and inputs grids, painted at the size they are shown: function
// icons (task image list indices 0..25), the free and not-allowed marks, the polarity and
// trigger pictures (26..29) and the wire colours of the first column.

// How a cell's button background looks.
enum class TButtonState { Normal, Hot, Pressed };

// A raised button face inside the cell.
void DrawButton(QPainter &painter, const QRect &cell, TButtonState state);
// Image `index` of the enabled or disabled list, centred in `rect`; an index without a
// picture draws nothing.
void DrawTaskImage(QPainter &painter, const QRect &rect, int index, bool enabled);
// A program's number over its icon, centred in `rect`: single-line dark text on an opaque
// light box at the icon's lower right, so it reads on any icon, enabled or greyed.
void DrawNumber(QPainter &painter, const QRect &rect, int number, bool enabled);
// The number's box for an icon centred in `rect`.
QRect NumberBox(const QRect &rect);
// A function cell by its mark: the not-allowed mark, a free button, or the function's image
// `image` (drawn disabled unless `available`) on a button; nothing for a cell without a mark.
void DrawMark(QPainter &painter, const QRect &cell, const QRect &content, TIoModel::TMark mark,
              int image, bool available, TButtonState state);
// Column 0 of a row: a button with the pin's name, its wire picture and the icon `defaultImage`
// of its factory function (-1: none), the name in `text`.
void DrawPin(QPainter &painter, const QRect &cell, const QRect &content, TButtonState state,
             const TInOut &pin, int defaultImage, bool defaultAvailable, const QColor &text);
// Wire picture `index` (0..21) as a short striped wire across `rect`.
void DrawWire(QPainter &painter, const QRect &rect, int index);

constexpr int IconSize = 20;

} // namespace korvan::io
