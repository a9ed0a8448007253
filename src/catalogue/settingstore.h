#pragma once

#include <cstdint>
#include <span>

#include <QString>
#include <QStringList>

#include "setting.h"

namespace korvan {

// The way back from a value text to bytes: the bytes of a setting whose value text, as the
// catalogue reads it (TSetting::Value), is a given text. There is no second table of texts:
// the setting's possible positions are stored into a copy and read back through the
// catalogue until one shows the text.
//
//   check box          "да" / "нет"
//   radio group        one of its items
//   track bar          the text its label shows for a position (through ToMemory)
//   data item          any bytes whose text it is: one or two bytes are tried whole, longer
//                      items byte by byte; telephone digits as typed (digits only)
//   text memo          the text as typed, in code page 1251, at most the memo's bytes
//
// Only the setting's own bits change; a byte of several settings keeps the other bits.

// Stores the bytes whose value text is `text` into the copy. Empty on success; otherwise
// the refusal in Russian with the values the setting can take (or their format), and the
// copy is unchanged.
QString StoreValueText(const TSetting &setting, TMemoryImage &memory, const TOtherMemory &other,
                       const QString &text);

// The value texts the setting can take in this copy (those of its positions, each once), or
// nothing for a free text or bytes too many to list.
QStringList ValueChoices(const TSetting &setting, const TMemoryImage &memory,
                         const TOtherMemory &other);

// Stores the setting's factory value: its default position, text or bytes, or for a data item
// whose default depends on the module's configuration the bytes of its default text. False
// when no bytes show the default text (the copy is then unchanged).
bool StoreDefault(const TSetting &setting, TMemoryImage &memory, const TOtherMemory &other);

// The characters two texts have in common, in order (the longest common subsequence): how
// near a value or a name given by the user comes to one known.
int CommonLength(const QString &a, const QString &b);

// A module's memories with every setting at its factory value, as a new installation's
// configuration file holds them (copies keyed by bus address and memory, TMemoryImages).
//
// - Every storable memory of each module, whole, at the size the program reads it; the main
//   unit's flash memory only for a third-generation board (layout A), which has one.
// - The main unit's board configuration byte (byte 0 of its settings memory) is `board`: it
//   decides the layout and with it the factory assignments and the generation.
// - The read-only flag bytes enable every setting (0xFF): a new file locks nothing.
// - Bytes no setting covers are 0, as a file load shows bytes a file does not hold.
// - A setting the module keeps on "Очистить" (a radio chip's register, the telephone numbers)
//   still gets its table default, the value a new module starts with.
// Modules without settings in the catalogue are left out.
TMemoryImages FactoryImages(std::span<const std::uint8_t> modules, std::uint8_t board);

} // namespace korvan
