#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

namespace korvan {

class IDeviceQuestions;
class IModuleRules;
class TDeviceMemoryItem;
class TLanDevice;
class TLanDevices;
class TLanRW;
class TSnapshots;

// A byte range of one memory item.
struct TRange
{
    int Address;
    int Count;
};

// What a write puts into one memory: the ranges and the bytes (Image is indexed by address;
// only the ranges are written). Item may belong to any catalogue: only its module's address
// and its memory are used.
struct TWritePlan
{
    TDeviceMemoryItem *Item = nullptr;
    std::vector<TRange> Ranges;
    std::vector<std::uint8_t> Image;
    int Total = 0;
    // The bytes are the item's own pending ones (the window): a confirmed byte is no longer
    // due, a byte the module keeps goes back into the item and its controls show it.
    bool FromItem = false;

    void CountTotal();
};

// Makes sure the item knows the module's bytes at those addresses: the others are read
// through the bus channel in runs of neighbouring bytes. Raises what the channel raises.
void LearnModuleBytes(TLanRW &rw, TDeviceMemoryItem *item, const std::vector<int> &addresses);

// What became of one module's write.
struct TWriteReport
{
    enum class TState {
        Done,      // written, finished, read back and found as written
        Absent,    // the module does not answer; nothing sent
        Refused,   // the module refused access, or the plans would change the main unit's
                   // model; nothing sent
        Failed,    // something went wrong; Detail says what and how far it got
        Interrupted, // stopped between blocks on request
        Lost,      // the link to the adapter is gone
    };
    TLanDevice *Device = nullptr;
    TState State = TState::Done;
    // One line on the module's fate ("записано и проверено 1024 байт; снимок до записи: ...").
    QString Detail;
    // What the module keeps of the plans ("...: заблокировано модулем: ...").
    QStringList LockLines;
    // Per memory that failed: "device : memory: модулю передано N байт из M, ...".
    QStringList Failures;
    // The read-back found another byte than written: "<memory>: по адресу 0x.. записано XX,
    // прочитано YY" (empty otherwise).
    QString Mismatch;
    // The snapshot taken before the first byte went out (empty when none).
    QString Snapshot;
    // The plans would change the main unit's model byte: the module's and the plans' byte.
    bool ModelChange = false;
    std::uint8_t ModelHeld = 0;
    std::uint8_t ModelPlanned = 0;
    // Bytes the module confirmed; the bytes the plans set out to write.
    int Confirmed = 0;
    int Total = 0;
    bool FinishSent = false;
    // The user chose not to go on after a memory failed (the window's question).
    bool Stopped = false;
    // The pass stopped before anything was sent for this (the snapshot could not be taken):
    // the window raises it.
    std::exception_ptr Error;
    // The module was to be written: anything short of Done fails the command.
    bool Required = false;
};

// The one write path of the window and korvan-cli: one module, per-memory byte ranges with
// their bytes. In order: presence (and access), the main unit's model check, the sizing by
// variant, what the module locks, the snapshot, the transfer in blocks, the finish command once
// any byte was confirmed, the read-back of the written ranges and the report.
class TWriteJob
{
public:
    explicit TWriteJob(TLanDevices &devices);

    // Asked whenever a memory fails ("Продолжить запись?") and before the main unit's model
    // is changed; without it the answer is No.
    IDeviceQuestions *Questions = nullptr;
    // The main unit's model may change without asking.
    bool AllowModelChange = false;
    // Where the snapshot goes; none is taken without.
    TSnapshots *Snapshots = nullptr;
    // Ask the module for access first (the window has done so when it read the module).
    bool CheckAccess = false;
    // Looked at between blocks: true stops the write there; the block in flight is finished.
    std::function<bool()> Cancelled;
    // Progress of one memory: its full name, bytes done, bytes planned.
    std::function<void(const QString &name, int done, int total)> Progress;
    // Told when a memory's transfer failed, before the question.
    std::function<void()> OnFailure;

    // Checks the module and the main unit's model; false with the report filled in when
    // nothing may be written. Write checks first unless this was done.
    bool Check(TLanDevice *device, std::vector<TWritePlan> &plans, TWriteReport &report);
    // Writes the plans of the device (plans of other modules are left alone).
    TWriteReport Write(TLanDevice *device, std::vector<TWritePlan> &plans);
    // Fills the report of a module not tried because the write stopped or the link is gone.
    TWriteReport NotTried(TLanDevice *device) const;

    // "device : memory: модулю передано N байт из M, остальные изменения не записаны ..."
    static QString FailureText(const TDeviceMemoryItem &item, const QString &reason, int written,
                               int total);
    // "модель записи: Brenmar 3 (0x24), у главного модуля: Brenmar 2 Plus (0x1a)"
    QString ModelText(std::uint8_t planned, std::uint8_t held) const;

private:
    TDeviceMemoryItem *LiveItem(TLanDevice *device, const TWritePlan &plan) const;
    // Makes sure the item knows the module's bytes at those addresses, reading the others in
    // runs.
    void LearnModule(TDeviceMemoryItem *item, const std::vector<int> &addresses);
    void LearnModule(TDeviceMemoryItem *item, const std::vector<TRange> &ranges);
    void SizeByVariant(TLanDevice *device, std::vector<TWritePlan> &plans, QStringList &notes);
    void KeepLocks(TDeviceMemoryItem *item, TWritePlan &plan, TWriteReport &report);
    QString TakeSnapshot(TLanDevice *device, std::vector<TWritePlan> &plans);
    // Transfers one plan block by block: done counts the bytes confirmed, interrupted tells
    // that Cancelled stopped it. Raises what the channel raised.
    void Transfer(TDeviceMemoryItem *item, TWritePlan &plan, int &done, bool &interrupted);
    void ReadBack(TLanDevice *device, std::vector<TWritePlan> &plans, TWriteReport &report);
    bool LinkLost() const;
    bool AskYes(const QString &text) const;

    TLanDevices &devices_;
    TLanRW &rw_;
    const IModuleRules *rules_;
    // Devices Check passed, and the variant it found for the main unit.
    std::vector<TLanDevice *> checked_;
    int variant_ = 0;
};

} // namespace korvan
