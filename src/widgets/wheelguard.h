#pragma once

#include <QObject>

namespace korvan {

// Keeps the mouse wheel from changing a value while the installer scrolls a page: a slider,
// combo box or spin box takes the wheel only when it has keyboard focus; otherwise the wheel
// scrolls the nearest scroll area around it. A wheel no longer gives those widgets focus.
// Installed once on the application, it covers every page and dialog.
class TWheelGuard : public QObject
{
public:
    explicit TWheelGuard(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace korvan
