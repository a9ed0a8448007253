#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "bound/boundtypes.h"
#include "memlist.h"

class QObject;

namespace korvan {

class IBoundControl;
class IDeviceQuestions;
class IModuleRules;
class TAdapter;
class TDeviceMemoryItem;
class TFileRW;
class TLanDevice;
class TLanMsg;
class TLanRW;
class TSnapshots;

// Progress of a long operation: text, position, total.
using TProgressHandler = std::function<void(const QString &text, int position, int total)>;
// A text shown while controls are bound ("Загрузка элементов: ...").
using TBindHandler = std::function<void(const QString &text)>;
// A millisecond tick count (wraps around; only differences matter).
using TTickSource = std::function<std::uint32_t()>;

// The alarm system as the program knows it: the fixed catalogue of modules and their memory
// items, presence and access checks, reading, writing and resetting modules, the
// configuration files and the routing of received messages to the message memories.
class TLanDevices
{
public:
    TLanDevices();
    ~TLanDevices();
    TLanDevices(const TLanDevices &) = delete;
    TLanDevices &operator=(const TLanDevices &) = delete;

    int Count() const { return static_cast<int>(devices_.size()); }
    TLanDevice *Device(int i) const { return devices_[static_cast<std::size_t>(i)].get(); }
    TLanDevice *DeviceByAddr(int address) const;
    TDeviceMemoryItem *ItemByAddr(int address, int id) const;
    TDeviceMemoryItem *ItemForControl(const IBoundControl &control) const;

    // Binds every bound control among the container's descendants to its memory item.
    void BindControls(QObject *container, const TBindHandler &handler = {});
    // Binds one control; true when a memory item was found for it.
    bool BindControl(IBoundControl *control);

    // The message hook: offers a module's message to its message memory.
    void DispatchMessage(TAdapter &adapter, const TLanMsg &msg, bool &handled);
    // Installs DispatchMessage as the adapter's message hook.
    void InstallMessageHook(TAdapter &adapter);

    void SetRW(TLanRW *rw);
    TLanRW *RW() const { return rw_; }
    // The channel's adapter, or nullptr.
    TAdapter *Adapter() const;

    void ReadAll(const TProgressHandler &handler = {});
    void WriteAll(const TProgressHandler &handler = {});
    void ReadDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler = {});
    // Writes the changes of the set's settings memories through the write job (TWriteJob):
    // what the module locks stays, the pass ends with the finish command once anything
    // reached the module, and what was written is read back. A memory that fails is asked
    // about; when the user stops, ELanDev says which memory failed, how many bytes reached
    // the module and that the rest stays pending. What failed while the user went on, and a
    // byte read back other than written, are told through Inform.
    void WriteDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler = {});
    // "device : memory: модулю передано N байт из M, остальные изменения не записаны ..."
    static QString WriteFailureText(const TDeviceMemoryItem &item, const QString &reason,
                                    int written, int total);
    // With a snapshot folder set, every write pass first keeps what the module holds in the
    // bytes it is about to change (read from the module only where the item does not know
    // them); a snapshot that cannot be taken stops the pass before anything is sent
    // (ELanDev or EFile).
    void SetSnapshots(TSnapshots *snapshots) { snapshots_ = snapshots; }
    TSnapshots *Snapshots() const { return snapshots_; }
    // The snapshot the last write pass took (empty when it changed nothing).
    const QString &LastSnapshot() const { return lastSnapshot_; }
    // Writes a snapshot back to its module: exactly its bytes, as a write pass (so it is
    // snapshotted too). Raises EFile for a damaged snapshot and ELanDev when the module has
    // changes not written yet in those memories or cannot be reached; nothing is sent then.
    void RestoreSnapshot(const QString &path, const TProgressHandler &handler = {});
    void ResetDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler = {});
    void InvalidateAll();
    // Raises EInvalidValue for the first control of a valid settings item whose shown value
    // cannot be stored; writes and saves call it before anything is sent or saved.
    void CheckValues(const TMemList &items) const;
    static TMemList ItemsOf(TLanDevice *device, TMemorySet set);

    // Writes the chosen items into the file channel, then replaces the file. Raises EFile
    // when the file cannot be written; the old file stays as it was. Each item's read-only
    // flag bytes (the rules' LockFlags) go with it as the module holds them.
    void SaveToFile(const TMemList &items, TFileRW &channel, const TProgressHandler &handler = {});
    // Reads the chosen items from the file channel; loaded bytes become dirty. An item not
    // read from its module yet is read first (it is skipped when that fails); only the bytes
    // the file soundly holds are loaded, and settings the module locks keep the module's
    // value. Problems, skipped items and kept locks are told through Inform.
    void LoadFromFile(const TMemList &items, TFileRW &channel,
                      const TProgressHandler &handler = {});

    // The main-unit variant a model byte (byte 0 of its settings memory) implies: 3 for the
    // third generation (bit 2), else 2.
    static int VariantOfModel(std::uint8_t modelByte) { return modelByte & 0x04 ? 3 : 2; }
    // The main-unit variant: 0 unknown, 2 or 3. It sizes two main-unit memories.
    void SetMainVariant(int variant) { mainVariant_ = variant; }
    int MainVariant() const { return mainVariant_; }

    // A configuration file opened for editing stands in for the system: the modules it holds
    // are present and grant access without the bus, the others are absent, and nothing is
    // read from, written to or reset on the bus (the operations do nothing) until it closes.
    void SetFileModules(const std::set<int> &addresses)
    {
        fileModules_ = addresses;
        fromFile_ = true;
    }
    void ClearFileModules()
    {
        fileModules_.clear();
        fromFile_ = false;
    }
    bool FromFile() const { return fromFile_; }
    bool FileHolds(int address) const { return fileModules_.count(address) != 0; }

    // What the catalogue knows of locks and models, for writes (none: nothing is kept).
    void SetRules(const IModuleRules *rules) { rules_ = rules; }
    const IModuleRules *Rules() const { return rules_; }
    void SetQuestions(IDeviceQuestions *questions) { questions_ = questions; }
    IDeviceQuestions *Questions() const { return questions_; }
    void SetTickSource(TTickSource source);
    std::uint32_t Tick() const { return tick_(); }

    // Events.
    std::function<void()> OnModified;
    TProgressHandler OnProgress;
    // A control failed while a received message was being shown (the message arrives from
    // the event loop, where an exception must not go); the text is the error's.
    std::function<void(const QString &text)> OnError;

private:
    bool CanOperate(TLanDevice *device) const;
    // Adds the read-only flag bytes of a saved item that the module told (IModuleRules).
    void SaveLockFlags(TDeviceMemoryItem &item, TFileRW &channel) const;
    // Sizes the main unit's settings memory by its variant before a write.
    void SizeForWrite(TLanDevice *device, int id);
    // A write pass; storeControls false sends the images as they are (a snapshot written
    // back), without asking the controls for their values.
    void WritePass(TLanDevice *device, TMemorySet set, const TProgressHandler &handler,
                   bool storeControls);
    // Reads an item not valid yet from its module; false (with the reason added to failures)
    // when that fails.
    bool EnsureRead(TDeviceMemoryItem *item, QStringList &failures);
    // Asks a question; without a question interface the answer is No.
    bool AskYes(const QString &text) const;

    std::vector<std::unique_ptr<TLanDevice>> devices_;
    TLanRW *rw_ = nullptr;
    IDeviceQuestions *questions_ = nullptr;
    const IModuleRules *rules_ = nullptr;
    TTickSource tick_;
    int mainVariant_ = 0;
    bool fromFile_ = false;
    std::set<int> fileModules_;
    TSnapshots *snapshots_ = nullptr;
    QString lastSnapshot_;
};

} // namespace korvan
