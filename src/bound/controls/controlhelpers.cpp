#include "controlhelpers.h"

#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "bound/ecomp.h"
#include "bound/iboundcontrol.h"
#include "devmem/basedevicememoryitem.h"
#include "kvcheckbox.h"
#include "kvdata.h"
#include "kvlabeledmemo.h"
#include "kvmemo.h"
#include "kvradiogroup.h"
#include "kvtrackbar.h"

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

QColor UnwrittenColor()
{
    return QColor(0xB0, 0x40, 0x00);
}

bool SetUnwrittenLook(QWidget *widget, bool on)
{
    if (!widget) return false;
    QFont font = widget->font();
    if (font.italic() == on) return false;
    font.setItalic(on);
    widget->setFont(font);
    const QWidget *parent = widget->parentWidget();
    const QPalette plain = parent ? parent->palette() : QApplication::palette(widget);
    QPalette pal = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(group, role, on ? UnwrittenColor() : plain.color(group, role));
    }
    widget->setPalette(pal);
    return true;
}

bool ShowUnwritten(IBoundControl &control, bool on)
{
    if (auto *box = dynamic_cast<TKVCheckBox *>(&control)) {
        SetUnwrittenLook(box, on);
        return true;
    }
    if (auto *group = dynamic_cast<TKVRadioGroup *>(&control)) {
        group->SetUnwritten(on);
        return true;
    }
    if (auto *bar = dynamic_cast<TKVTrackBar *>(&control)) {
        // The caption names the setting; without one, the value label shows it.
        QLabel *label = bar->ExtLabel();
        if (!label || label->text().isEmpty()) label = bar->ValueLabel();
        if (!label) return false;
        SetUnwrittenLook(label, on);
        return true;
    }
    if (auto *memo = dynamic_cast<TKVLabeledMemo *>(&control)) {
        SetUnwrittenLook(memo->ExtLabel() ? static_cast<QWidget *>(memo->ExtLabel())
                                          : static_cast<QWidget *>(memo),
                         on);
        return true;
    }
    if (auto *memo = dynamic_cast<TKVMemo *>(&control)) {
        SetUnwrittenLook(memo, on);
        return true;
    }
    if (auto *data = dynamic_cast<TKVData *>(&control)) {
        QWidget *widget = data->Control();
        // A grid shows several values; its cells are not marked one by one.
        if (!qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget) &&
            !qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLabel *>(widget))
            return false;
        SetUnwrittenLook(widget, on);
        return true;
    }
    return false;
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
