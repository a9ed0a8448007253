#pragma once

#include <QStringList>

namespace korvan {

class TFileRW;
class TLanDevices;

// The one verdict korvan-cli gives a configuration file before any command uses it: every
// problem the file's own check finds (damaged lines and values, unknown sections and keys,
// keys that are not plain chunk numbers, data beyond a memory, a file cut off), and every
// memory the file holds with a chunk missing that was not saved in part on purpose (the
// window marks those). Empty when the file is sound. Chunks found unsound are not read
// afterwards.
QStringList CheckConfigFile(TFileRW &file, const TLanDevices &catalogue);

} // namespace korvan
