#pragma once

#include <QStyledItemDelegate>

namespace korvan {

// Cell roles for the pictures of the pages' grids, painted by TGridCellDelegate with the
// pictures of the I/O pages (ioicons.h).
enum TGridCellRole {
    // int: a wire picture across the bottom of the cell, the text above it.
    WireRole = Qt::UserRole + 40,
    // int: a task image centred in the cell, instead of the text.
    ImageRole,
    // bool: the image from the disabled list (false) or the enabled one (true, the default).
    ImageEnabledRole,
    // bool: a raised button face under the picture.
    ButtonRole,
    // bool: the text turned by 90 degrees, read from the bottom up.
    VerticalTextRole,
};

// Paints cells with one of the roles above; any other cell as a plain item view would.
class TGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Room kept at both ends of a turned text.
    static constexpr int TextPadding = 3;

    // The smallest size a turned text is shrunk to.
    static constexpr int MinTextPixels = 9;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The font a turned text is drawn in: `font`, made smaller (not below MinTextPixels) until
    // the text fits in `room` pixels.
    static QFont TurnedFont(const QFont &font, const QString &text, int room);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace korvan
