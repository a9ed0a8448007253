#pragma once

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

// The common change handling of a control whose value changed: the other controls of its
// memory item follow, and the item is marked modified. Nothing happens while unattached.
void NotifyValueChange(IBoundControl &control, int value);

} // namespace korvan
