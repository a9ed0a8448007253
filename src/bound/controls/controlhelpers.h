#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace korvan {

class IBoundControl;
class TBaseDeviceMemoryItem;

// The widget's own enabled flag, whatever its parents' state: a control disabled by the
// read-only rule keeps its value out of the memory, one on a disabled panel does not.
bool IsSelfEnabled(const QWidget *widget);

// Applies the read-only rule at a load: while the memory is on the bus the widget is
// enabled exactly when its value is writable.
void ApplyReadOnlyRule(QWidget *widget, const IBoundControl &control);

// The control's memory item; "%s (%s): Ошибка инициализации" when it is not attached.
TBaseDeviceMemoryItem &RequireMem(const IBoundControl &control);

// Makes the widget's own font bold or normal; returns whether it changed.
bool SetBold(QWidget *widget, bool bold);

// The colour of a changed setting that is not written to its module yet.
QColor UnwrittenColor();
// Shows a widget's text as that of a changed setting not written yet (italic, in
// UnwrittenColor: apart from bold, which means "differs from the factory default"), or plain
// again; returns whether it changed.
bool SetUnwrittenLook(QWidget *widget, bool on);
// Marks a bound control as changed but not written on the widget that names or shows its
// value: a check box itself, a track bar's or memo's caption, a radio group's caption, a data
// item's single-value widget. False when it has none (a data item drawn in a grid).
bool ShowUnwritten(IBoundControl &control, bool on);

// The common change handling of a control whose value changed: the other controls of its
// memory item follow, and the item is marked modified. Nothing happens while unattached.
void NotifyValueChange(IBoundControl &control, int value);

// Whether a control has a value to show. A control starts without one and gets it from its
// memory (a read from the module, a loaded file), from its default or from the user. Until
// then it shows no value and no bold marker (the control's part), and the hint of each of
// its widgets ends with the line UnreadNote() (this object's part: it keeps that line in
// place whatever hint the widget is given meanwhile).
class TValueMark : public QObject
{
public:
    // Owned by the control; the widget (if any) is the first whose hint carries the note.
    explicit TValueMark(QObject *owner, QWidget *widget = nullptr);
    ~TValueMark() override;

    // Adds a widget whose hint carries the note.
    void AddWidget(QWidget *widget);
    // The one widget whose hint carries the note (the others get their plain hints back).
    void SetWidget(QWidget *widget);

    bool HasValue() const { return hasValue_; }
    void SetHasValue(bool on);

    static QString UnreadNote();
    // The hint without the note.
    static QString PlainHint(const QString &hint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Mark(QWidget *widget);

    QList<QPointer<QWidget>> widgets_;
    bool hasValue_ = false;
};

} // namespace korvan
