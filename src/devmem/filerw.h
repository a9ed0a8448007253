#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "inifile.h"
#include "rw.h"

namespace korvan {

// The configuration file channel. One section per device (its name); each memory item is
// stored as chunks of 1023 bytes under the keys item name + chunk number, the value being
// the chunk's bytes up to the highest one written, two upper-case hex digits each.
//
// The file is read when the channel is created; writes change the copy in memory, and Flush
// replaces the file (a new file renamed into place, so a failed save leaves the old one).
class TFileRW : public TRW
{
public:
    static constexpr int ChunkSize = 1023;

    // Reads the file (a missing file counts as empty); with erase, drops every section it
    // held. Raises EFile when an existing file cannot be read.
    TFileRW(const QString &fileName, bool erase);

    int BlockSize() const override { return 32; }
    bool HasDevice(TLanDevice *device) override;
    void Read(int address, int count, std::uint8_t *buffer) override;
    void Write(int address, int count, const std::uint8_t *buffer) override;
    void Finish() override {}
    bool IsFile() const override { return true; }

    // The section names the file held when the channel was created.
    const QStringList &Sections() const { return sections_; }
    bool HasSection(const QString &name) const;
    // The device's section exists and one of its keys contains the item's name.
    bool HasItem(const TDeviceMemoryItem *item) const;
    // The device's section has at least one chunk key of exactly this item.
    bool HoldsItem(const TDeviceMemoryItem *item) const;

    // The chunk number of a key of an item (the item's name followed by a decimal number),
    // or nothing when the key is not one of that item's chunk keys.
    static std::optional<int> ChunkOfKey(const QString &key, const QString &itemName);

    // Writes the file. Raises EFile when it cannot be written; the old file stays.
    void Flush();

    const QString &FileName() const { return fileName_; }
    // What could not be read (damaged lines and values), for the user.
    QStringList Problems() const;
    const TIniFile &Ini() const { return ini_; }

    // HasDevice accepts any device (set while saving).
    bool AcceptAll = false;

private:
    QByteArray ReadChunk(const QString &section, const QString &key);
    void Note(const QString &text);

    QString fileName_;
    TIniFile ini_;
    QStringList sections_;
    QStringList problems_;
};

} // namespace korvan
