#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "memlist.h"

namespace korvan {

class TDeviceMemoryItem;
class TLanDevices;

// A configuration file opened for editing. Its memories become the device list's items as
// if read from the modules: the file's bytes are what the "module" holds, so an edit is
// pending (and marked unwritten) against the file, and the pages show and edit it as they do
// a module's. The modules the file holds are present and grant access, the others are absent
// (TLanDevices::SetFileModules); the main unit's variant follows the file's model byte.
// A read-only flag byte the file does not hold reads 0xFF (locks nothing).
//
// Save writes every byte the file held and every byte changed since into the file, opened
// without erasing: every other section, key, comment and byte stays as it was. Closing (the
// destructor) drops the images and gives the device list back to the bus.
class TFileEdit
{
public:
    // Memories keyed by bus address and memory, each a whole image.
    using TImages = std::map<std::pair<int, int>, std::vector<std::uint8_t>>;

    // Opens a file; raises EFile when it cannot be read or holds no memory of any module.
    TFileEdit(TLanDevices &devices, const QString &path);
    // A new configuration not saved yet (Untitled) from whole images.
    TFileEdit(TLanDevices &devices, const TImages &images);
    ~TFileEdit();
    TFileEdit(const TFileEdit &) = delete;
    TFileEdit &operator=(const TFileEdit &) = delete;

    // Empty while untitled.
    const QString &Path() const { return path_; }
    bool Untitled() const { return path_.isEmpty(); }
    // What the file could not give (damaged lines, unknown sections), for the user.
    const QStringList &Problems() const { return problems_; }
    // The memories that came from the file.
    TMemList Items() const;
    // Some memory has an edit not saved yet.
    bool Modified() const;

    // Saves into path (the file itself, or another one that then gets the other sections of
    // the file as it was read), replacing it atomically; the file then is path and the edits
    // are no longer pending. Raises EInvalidValue for a value that cannot be stored and EFile
    // when the file cannot be written (nothing changes then).
    void Save(const QString &path);
    // The current images (the file's bytes with the edits) of the memories from the file, with
    // the bytes that are meant (those the file held and those changed).
    struct TMemoryCopy
    {
        TDeviceMemoryItem *Item = nullptr;
        std::vector<std::uint8_t> Bytes;
        std::vector<bool> Held;
    };
    std::vector<TMemoryCopy> Copies();
    // The file's contents before the last save into it (empty: none), so that the save can be
    // undone by writing them back.
    const QByteArray &BeforeLastSave() const { return beforeLastSave_; }

private:
    void Take(TDeviceMemoryItem *item, std::vector<std::uint8_t> bytes, std::vector<bool> held);
    void Start();

    TLanDevices &devices_;
    QString path_;
    // The file's contents as last read or saved (another file saved as gets them).
    QByteArray contents_;
    QByteArray beforeLastSave_;
    QStringList problems_;
    struct TMemory
    {
        TDeviceMemoryItem *Item = nullptr;
        std::vector<bool> Held;
    };
    std::vector<TMemory> memories_;
};

} // namespace korvan
