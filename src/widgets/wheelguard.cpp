#include "wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace korvan {

namespace {

bool IsValueWidget(const QWidget *widget)
{
    // A scroll bar is what the wheel is meant for.
    if (qobject_cast<const QScrollBar *>(widget)) return false;
    return qobject_cast<const QAbstractSlider *>(widget) ||
           qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

TWheelGuard::TWheelGuard(QObject *parent) : QObject(parent) {}

bool TWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // A wheel over the widget must not focus it on the way.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && IsValueWidget(widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !IsValueWidget(widget) || widget->hasFocus()) return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area) continue;
        QWidget *viewport = area->viewport();
        const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent scroll(position, wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &scroll);
        break;
    }
    // Without a scroll area around it the wheel does nothing here.
    return true;
}

} // namespace korvan
