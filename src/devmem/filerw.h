#pragma once

#include <optional>

#include <QSet>
#include <QString>
#include <QStringList>

#include "inifile.h"
#include "rw.h"

namespace korvan {

class TLanDevices;

// The configuration file channel. One section per device (its name); each memory item is
// stored as chunks of 1023 bytes under the keys item name + chunk number, the value being
// the chunk's bytes up to the highest one written, two upper-case hex digits each.
//
// The file is read when the channel is created; writes change the copy in memory, and Flush
// replaces the file (a new file renamed into place, so a failed save leaves the old one).
//
// Only canonical chunk keys count (the item's name followed by the chunk number in plain
// decimal). Check lists, by line, everything else a file holds: unknown sections and keys,
// repeated ones, damaged values, data beyond a memory; none of it is ever loaded. A memory
// saved only in part (the window saves the bytes its pages show, with 00 between them) is
// marked so by a comment line in its section, and is not a whole image.
class TFileRW : public TRW
{
public:
    static constexpr int ChunkSize = 1023;

    // Reads the file (a missing file counts as empty); with erase, drops every section it
    // held. Raises EFile when an existing file cannot be read or is not a regular file.
    TFileRW(const QString &fileName, bool erase);
    // A file's contents already in memory (a recovery copy, the fuzz target); fileName only
    // names it in messages and is where Flush would write.
    TFileRW(const QString &fileName, const QByteArray &contents);

    int BlockSize() const override { return 32; }
    bool HasDevice(TLanDevice *device) override;
    void Read(int address, int count, std::uint8_t *buffer) override;
    void Write(int address, int count, const std::uint8_t *buffer) override;
    void Finish() override {}
    bool IsFile() const override { return true; }
    // The file holds a sound value for this byte of the selected item.
    bool Holds(int address) override;

    // Checks the whole file against the catalogue and notes every problem by line; the
    // chunks found unsound are not read afterwards.
    void Check(const TLanDevices &catalogue);
    // The file holds the item's whole image: every chunk, sound, of its full length, and no
    // mark of a partial save.
    bool HoldsWholeImage(const TDeviceMemoryItem *item) const;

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

    // Writes the file, marking each item written only in part. Raises EFile when it cannot be
    // written; the old file stays byte for byte.
    void Flush();

    const QString &FileName() const { return fileName_; }
    // What could not be read (damaged lines and values), for the user.
    QStringList Problems() const;
    const TIniFile &Ini() const { return ini_; }
    // A comment line in a section, written by Flush.
    void AddComment(const QString &section, const QString &text) { ini_.AddComment(section, text); }

    // HasDevice accepts any device (set while saving).
    bool AcceptAll = false;
    // Flush marks each item written only in part (a file edited in place marks what it must
    // itself: it writes back only the bytes the file held and those changed).
    bool MarkPartial = true;

    // The comment that marks a partial image of an item.
    static QString PartialMark(const QString &itemName);

private:
    QByteArray ReadChunk(const QString &section, const QString &key);
    void Note(const QString &text);
    bool IsUnsound(const QString &section, const QString &key) const;
    void Written(const QString &section, int address, int count);
    // The value of a chunk key as bytes, or nothing when it is not sound hex of at most a
    // chunk's length.
    static std::optional<QByteArray> DecodeValue(const QString &value);

    QString fileName_;
    TIniFile ini_;
    QStringList sections_;
    QStringList problems_;
    // "section\nkey" (lower case) of chunks that must not be read.
    QSet<QString> unsound_;
    // What Write stored of each item, to mark partial images on Flush.
    struct TWritten
    {
        QString Section;
        QString Item;
        std::vector<bool> Bytes;
    };
    std::vector<TWritten> written_;
    // The chunk Holds looked at last, and how many bytes it holds.
    QString heldSection_;
    QString heldKey_;
    int heldLength_ = 0;
};

} // namespace korvan
