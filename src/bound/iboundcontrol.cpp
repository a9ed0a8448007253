/*
 * Implements two operations shared by bound controls: a reload through the memory item, and the
 * sibling test.
 */
#include "iboundcontrol.h"

#include <typeinfo>

#include "devmem/basedevicememoryitem.h"

namespace korvan {

void IBoundControl::ReloadData()
{
    TBaseDeviceMemoryItem *mem = GetMem();
    // Without a memory item, nothing is reloaded or loaded.
    if (!mem) return;
    mem->ReloadRange(GetAddr(), GetDataSize());
    LoadData();
}

bool IBoundControl::ShouldSync(const IBoundControl *sender) const
{
    if (!sender || sender == this) return false;
    if (typeid(*sender) != typeid(*this)) return false;
    return SameLocation(Binding(), sender->Binding());
}

} // namespace korvan
