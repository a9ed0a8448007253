#pragma once

#include <initializer_list>

#include <QColor>
#include <QList>
#include <QPixmap>

namespace korvan {

// Small round lamps (10 x 10) for the pages' lamp image lists, one per colour, in order.
QList<QPixmap> LampImages(std::initializer_list<QColor> colors);

} // namespace korvan
