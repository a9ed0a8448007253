#include "controlhelpers.h"

#include <utility>

#include <QEvent>
#include <QWidget>

#include "bound/ecomp.h"
#include "bound/iboundcontrol.h"
#include "devmem/basedevicememoryitem.h"

namespace korvan {

bool IsSelfEnabled(const QWidget *widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

void ApplyReadOnlyRule(QWidget *widget, const IBoundControl &control)
{
    TBaseDeviceMemoryItem *mem = control.GetMem();
    if (mem && mem->IsOnBus()) widget->setEnabled(!control.IsReadOnly());
}

TBaseDeviceMemoryItem &RequireMem(const IBoundControl &control)
{
    TBaseDeviceMemoryItem *mem = control.GetMem();
    if (!mem) throw EComp::InitError(control.ComponentName(), control.GetCaption());
    return *mem;
}

bool SetBold(QWidget *widget, bool bold)
{
    QFont font = widget->font();
    if (font.bold() == bold) return false;
    font.setBold(bold);
    widget->setFont(font);
    return true;
}

void NotifyValueChange(IBoundControl &control, int value)
{
    TBaseDeviceMemoryItem *mem = control.GetMem();
    if (!mem) return;
    mem->BroadcastValue(&control, value);
    mem->SetModified(true);
}

namespace {

// Several controls may share one widget (a page's grid, a panel fed by two messages); the
// widget counts those with a value, and carries the note until one of them has one: what it
// shows is then a value read from the module or a file.
const char *const ValueCount = "korvanValueMarks";
const char *const MarkCount = "korvanMarks";

void AddMark(QWidget *widget, int delta)
{
    widget->setProperty(MarkCount, widget->property(MarkCount).toInt() + delta);
}

void AddValue(QWidget *widget, int delta)
{
    widget->setProperty(ValueCount, widget->property(ValueCount).toInt() + delta);
}

} // namespace

TValueMark::TValueMark(QObject *owner, QWidget *widget) : QObject(owner)
{
    AddWidget(widget);
}

TValueMark::~TValueMark()
{
    for (const QPointer<QWidget> &w : std::as_const(widgets_)) {
        if (!w) continue;
        w->removeEventFilter(this);
        AddMark(w, -1);
        if (hasValue_) AddValue(w, -1);
    }
}

QString TValueMark::UnreadNote()
{
    return QString::fromUtf16(u"Значение ещё не прочитано из модуля или файла");
}

QString TValueMark::PlainHint(const QString &hint)
{
    const QString note = UnreadNote();
    if (hint == note) return QString();
    if (hint.endsWith(QLatin1Char('\n') + note)) return hint.left(hint.size() - note.size() - 1);
    return hint;
}

void TValueMark::AddWidget(QWidget *widget)
{
    if (!widget) return;
    widgets_.append(widget);
    AddMark(widget, 1);
    if (hasValue_) AddValue(widget, 1);
    widget->installEventFilter(this);
    Mark(widget);
}

void TValueMark::SetWidget(QWidget *widget)
{
    const QList<QPointer<QWidget>> old = std::exchange(widgets_, {});
    for (const QPointer<QWidget> &w : old) {
        if (!w) continue;
        w->removeEventFilter(this);
        AddMark(w, -1);
        if (hasValue_) AddValue(w, -1);
        Mark(w);
    }
    AddWidget(widget);
}

void TValueMark::SetHasValue(bool on)
{
    if (hasValue_ == on) return;
    hasValue_ = on;
    for (const QPointer<QWidget> &widget : std::as_const(widgets_)) {
        if (!widget) continue;
        AddValue(widget, on ? 1 : -1);
        Mark(widget);
    }
}

void TValueMark::Mark(QWidget *widget)
{
    // Two marks may watch one widget (two data items shown in one control); the hint they
    // set is not marked again, or they would hand it back and forth for ever.
    static bool marking = false;
    if (marking) return;
    const QString plain = PlainHint(widget->toolTip());
    QString wanted = plain;
    if (widget->property(MarkCount).toInt() > 0 && widget->property(ValueCount).toInt() <= 0)
        wanted = plain.isEmpty() ? UnreadNote() : plain + QLatin1Char('\n') + UnreadNote();
    if (widget->toolTip() == wanted) return;
    marking = true;
    widget->setToolTip(wanted);
    marking = false;
}

bool TValueMark::eventFilter(QObject *watched, QEvent *event)
{
    // A hint given later (the page builder sets them after creating the control) gets the
    // note as well.
    if (event->type() == QEvent::ToolTipChange) {
        if (auto *widget = qobject_cast<QWidget *>(watched)) Mark(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvan
