#include "controlhelpers.h"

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

} // namespace korvan
