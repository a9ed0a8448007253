#pragma once

#include "pagetable.h"

namespace korvan {

// The texts of the main unit's assignment bytes for the settings catalogue, from copies of its
// memories, as the outputs and inputs pages show them after a read: the board configuration
// byte (byte 0 of the settings memory) builds the board, every assignment byte of the row's
// memory is loaded in address order (an input's polarity and trigger bits come from the last
// function loaded on it), and the row's function is then told by its pin. Without the
// configuration byte the text says that the board is not known.
QString AssignmentMemoryText(const TControlRow &row, const TMemoryImage &memory,
                             const TOtherMemory &other);
// The factory assignment of the row's function on that board.
QString AssignmentDefaultText(const TControlRow &row, const TMemoryImage &memory,
                              const TOtherMemory &other);

} // namespace korvan
