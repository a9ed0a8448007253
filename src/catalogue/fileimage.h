#pragma once

#include "memoryimage.h"

namespace korvan {

class TDeviceMemoryItem;
class TFileRW;

// A copy of one memory of a module from a configuration file: the item's whole image as a
// file load reads it, and which bytes the file's chunks hold. Empty when the file holds no
// chunk of the item. Problems with the file's values are noted in the file's Problems(). Its
// read-only flag bytes are as OpenUnrecordedLockFlags leaves them.
TMemoryImage FileImage(TFileRW &file, TDeviceMemoryItem &item);

} // namespace korvan
