/*
 * Builds the catalogue's texts for assignment rows by feeding copies of memory into a fresh
 * io::TIoModel. Both entry points first get the board configuration byte, which is byte 0 of the
 * settings memory. It comes from the row's own image or from the other-memory callback. The model
 * builds the board from that byte before it is asked for the row's text. Each call builds its own
 * model, so nothing carries over between calls.
 */
#include "assignmenttexts.h"

#include <optional>

#include "iomodel.h"

namespace korvan {

namespace {

std::optional<std::uint8_t> BoardConfig(const TControlRow &row, const TMemoryImage &memory,
                                        const TOtherMemory &other)
{
    // If the row itself lies in the settings memory, the given image is used. Otherwise the
    // callback, if set, supplies that memory, and a missing callback or copy gives no
    // configuration.
    const TMemoryImage *settings = row.Mem == mlExt ? &memory : other ? other(mlExt) : nullptr;
    if (!settings || !settings->Holds(0)) return std::nullopt;
    return settings->At(0);
}

QString BoardUnknown()
{
    return QString::fromUtf16(u"схема платы не известна");
}

} // namespace

QString AssignmentMemoryText(const TControlRow &row, const TMemoryImage &memory,
                             const TOtherMemory &other)
{
    const auto config = BoardConfig(row, memory, other);
    if (!config) return BoardUnknown();
    io::TIoModel model;
    model.LoadConfig(*config);
    // Bytes are loaded only when the model keeps its assignments in the row's memory. Otherwise
    // the text comes from the board as the configuration alone built it.
    if (model.AssignmentMemory() == row.Mem) {
        for (int id = 1; id <= io::OutputTaskCount; ++id) {
            const int address = io::OutputByteAddress(id, row.Mem);
            // Outputs are loaded before inputs, each in task-number order, so on a shared input
            // the later load decides.
            model.LoadByte(row.Mem, address, memory.At(address), false);
        }
        for (int id = 1; id <= io::InputTaskCount; ++id) {
            const int address = io::InputByteAddress(id, row.Mem);
            model.LoadByte(row.Mem, address, memory.At(address), false);
        }
    }
    return model.AssignmentText(row.Mem, row.Addr);
}

QString AssignmentDefaultText(const TControlRow &row, const TMemoryImage &memory,
                              const TOtherMemory &other)
{
    const auto config = BoardConfig(row, memory, other);
    if (!config) return BoardUnknown();
    io::TIoModel model;
    model.LoadConfig(*config);
    // No memory bytes are loaded: only this byte's factory value is restored before the text is
    // read.
    model.RestoreByteDefault(row.Mem, row.Addr);
    return model.AssignmentText(row.Mem, row.Addr);
}

} // namespace korvan
