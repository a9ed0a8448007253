/*
 * Builds the fixed catalogue of bus modules with their memory items, and runs the operations on
 * them. These are reading, writing through a TWriteJob, restoring a snapshot, setting defaults,
 * and saving to or loading from a file channel. Each bus operation first passes CanOperate, and it
 * keeps its progress handler set for its length through TProgressScope. Values held by controls
 * are checked by CheckValues before anything is written. When an item fails, the user is asked
 * whether to retry or go on, and the exception is rethrown on "no" or when no one can be asked.
 * Before a file load, a reset or a snapshot restore, the module's own bytes are read first. That
 * way bytes not covered, and settings the module locks, keep the module's values.
 */
#include "landevices.h"

#include <algorithm>
#include <chrono>

#include <QObject>

#include "bound/iboundcontrol.h"
#include "buslink/adapter.h"
#include "devicememoryitem.h"
#include "devicequestions.h"
#include "devmemerrors.h"
#include "filerw.h"
#include "landevice.h"
#include "lanrw.h"
#include "modulerules.h"
#include "msgmemoryitem.h"
#include "snapshots.h"
#include "writejob.h"

namespace korvan {

namespace {

// Steady-clock milliseconds cut to 32 bits, so the value wraps after about 49.7 days. Callers
// compare ticks by unsigned subtraction, which stays right across the wrap.
std::uint32_t SteadyTick()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// T fixes the item's class, and the dynamic_cast tests below use that class to decide which
// operations touch the item.
template <class T>
std::unique_ptr<TDeviceMemoryItem> MakeItem(const char16_t *name, TMemoryLocation id, int size,
                                            int clusterSize)
{
    auto item = std::make_unique<T>();
    item->SetSize(size);
    item->SetName(QString::fromUtf16(name));
    item->SetMemID(id);
    item->SetClusterSize(clusterSize);
    return item;
}

QString Quoted(const TDeviceMemoryItem &item)
{
    return QLatin1Char('"') + item.FullName() + QLatin1Char('"');
}

// Sets the device list's progress handler for the length of an operation.
class TProgressScope
{
public:
    // The destructor clears OnProgress even when the operation throws, so one operation's handler
    // never reports for another.
    TProgressScope(TLanDevices &list, const TProgressHandler &handler) : list_(list)
    {
        list.OnProgress = handler;
    }
    ~TProgressScope() { list_.OnProgress = nullptr; }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

private:
    TLanDevices &list_;
};

// Settings items are the ones that are checked, written, reset, saved and loaded.
bool IsSettingsItem(const TDeviceMemoryItem *item)
{
    return dynamic_cast<const TEEMemoryItem *>(item) != nullptr;
}

// RAM items are the only ones ReadDevice actually reads.
bool IsReadable(const TDeviceMemoryItem *item)
{
    return dynamic_cast<const TRAMMemoryItem *>(item) != nullptr;
}

} // namespace

// Devices are built in a fixed order, each owning its items. The address, block size, finish
// command and argument given here are kept by the device.
TLanDevices::TLanDevices() : tick_(SteadyTick)
{
    const auto add = [this](std::uint8_t addr, const char16_t *name, int blockSize,
                            std::uint8_t finishCmd, std::uint8_t finishArg) {
        devices_.push_back(std::make_unique<TLanDevice>(this, addr, QString::fromUtf16(name),
                                                        blockSize, finishCmd, finishArg));
        return devices_.back().get();
    };
    // A sensor has block size 1, no finish command, 48 bytes of RAM with cluster 1, and a 4-byte
    // message item with cluster 0.
    const auto sensor = [&](std::uint8_t addr, const char16_t *name) {
        TLanDevice *d = add(addr, name, 1, TLanDevice::NoFinish, 0);
        d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 48, 1));
        d->Add(MakeItem<TShockMMI>(u"Msg", mlMsg, 4, 0));
    };

    TLanDevice *d = add(AddrMain, u"Главный модуль", 8, 0, 0x20);
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlExt, 1024, 16));
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек Flash", mlFlash, 65536, 32));
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 32, 16));
    d->Add(MakeItem<TMainMMI>(u"Msg", mlMsg, 256, 16));

    d = add(AddrGSM, u"GSM", 8, 0, 0x20);
    d->Add(MakeItem<TEEMemoryItem>(u"Память сообщений", mlExt, 32768, 32));
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlInt, 512, 32));
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 64, 32));
    d->Add(MakeItem<TGSMMMI>(u"Msg", mlMsg, 64, 32));

    d = add(AddrSlave, u"Slave-модуль", 8, 0, 0x21);
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlInt, 256, 32));
    d->Add(MakeItem<TEEMemoryItem>(u"Память данных", mlFlash, 8192, 64));
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 16, 16));
    d->Add(MakeItem<TSlaveMMI>(u"Msg", mlMsg, 16, 16));

    d = add(AddrValidator, u"Validator", 8, 0, 0x21);
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlInt, 256, 32));
    d->Add(MakeItem<TEEMemoryItem>(u"Память данных", mlFlash, 8192, 64));
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 16, 16));
    d->Add(MakeItem<TValidatorMMI>(u"Msg", mlMsg, 16, 16));

    d = add(AddrTS, u"TS", 8, 0, 0x21);
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlInt, 256, 32));
    d->Add(MakeItem<TEEMemoryItem>(u"Память данных", mlFlash, 8192, 64));
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 256, 16));
    d->Add(MakeItem<TTSMMI>(u"Msg", mlMsg, 256, 16));

    sensor(AddrShock, u"Датчик удара");
    sensor(AddrMicrowave1, u"МКВ датчик");
    sensor(AddrMicrowave2, u"МКВ датчик-2");

    // Built like a sensor, but with block size 8, a finish command, and an added settings memory.
    d = add(AddrTilt, u"Датчик наклона", 8, 0, 0x20);
    d->Add(MakeItem<TRAMMemoryItem>(u"RAM", mlRam, 48, 1));
    d->Add(MakeItem<TShockMMI>(u"Msg", mlMsg, 4, 0));
    d->Add(MakeItem<TEEMemoryItem>(u"Память настроек", mlInt, 256, 32));
}

TLanDevices::~TLanDevices()
{
    OnModified = nullptr;
    OnProgress = nullptr;
}

TLanDevice *TLanDevices::DeviceByAddr(int address) const
{
    // Returns the first device with this address, or null for an unknown address.
    for (const auto &device : devices_)
        if (device->Addr() == address) return device.get();
    return nullptr;
}

TDeviceMemoryItem *TLanDevices::ItemByAddr(int address, int id) const
{
    TLanDevice *device = DeviceByAddr(address);
    // Null when either the address or the memory id is unknown.
    return device ? device->ItemByMemID(id) : nullptr;
}

TDeviceMemoryItem *TLanDevices::ItemForControl(const IBoundControl &control) const
{
    return ItemByAddr(control.GetLanAddr(), control.GetMemID());
}

bool TLanDevices::BindControl(IBoundControl *control)
{
    TDeviceMemoryItem *item = ItemForControl(*control);
    // The control is given null when nothing matches, so it drops any earlier binding. Only a
    // matched control becomes a listener.
    control->SetMem(item);
    if (item) item->AddListener(control);
    return item != nullptr;
}

void TLanDevices::BindControls(QObject *container, const TBindHandler &handler)
{
    // The handler gets this text first, then the text with a device name for each control bound,
    // and finally an empty string.
    const QString text = QString::fromUtf16(u"Загрузка элементов: ");
    if (handler) handler(text);
    if (container) {
        // By default findChildren searches the whole subtree, not just direct children.
        const QList<QObject *> children = container->findChildren<QObject *>();
        for (QObject *child : children) {
            auto *control = dynamic_cast<IBoundControl *>(child);
            if (!control) continue;
            // A control that cannot be bound stays unbound; the others go on.
            try {
                if (BindControl(control) && handler)
                    handler(text + ItemForControl(*control)->Device()->Name());
            } catch (...) {
            }
        }
    }
    if (handler) handler(QString());
}

void TLanDevices::DispatchMessage(TAdapter &, const TLanMsg &msg, bool &handled)
{
    // Each device at the message's source address is offered the message, but only through a
    // message item whose Accepts takes the command.
    for (const auto &device : devices_) {
        if (device->Addr() != msg.Src) continue;
        auto *item = dynamic_cast<TMsgMemoryItem *>(device->ItemByMemID(mlMsg));
        if (!item || !item->Accepts(msg.Cmd)) continue;
        // The message comes from the event loop, where no exception may go.
        try {
            item->HandleMessage(msg, handled);
        } catch (const EKorvan &e) {
            if (OnError) OnError(e.Text());
        } catch (const std::exception &e) {
            if (OnError) OnError(QString::fromLocal8Bit(e.what()));
        }
    }
}

void TLanDevices::InstallMessageHook(TAdapter &adapter)
{
    // The hook keeps this list's pointer, so it holds only while the list lives.
    adapter.SetMessageHook([this](TAdapter &a, const TLanMsg &msg, bool &handled) {
        DispatchMessage(a, msg, handled);
    });
}

void TLanDevices::SetRW(TLanRW *rw)
{
    rw_ = rw;
    for (const auto &device : devices_)
        device->SetRW(rw);
}

TAdapter *TLanDevices::Adapter() const
{
    return rw_ ? rw_->Adapter() : nullptr;
}

void TLanDevices::SetTickSource(TTickSource source)
{
    // An empty source puts the steady clock back.
    tick_ = source ? std::move(source) : TTickSource(SteadyTick);
}

bool TLanDevices::CanOperate(TLanDevice *device) const
{
    // IsPresent may ask the bus, at most once a second per module.
    return !fromFile_ && rw_ && rw_->Adapter() && device && device->IsPresent();
}

bool TLanDevices::AskYes(const QString &text) const
{
    // Without a question handler every question counts as "no", so callers rethrow.
    return questions_ && questions_->Ask(text) == TQuestionAnswer::Yes;
}

void TLanDevices::ReadAll(const TProgressHandler &handler)
{
    // Does nothing when working from a file or without a bus adapter. Absent modules are skipped
    // inside ReadDevice.
    if (fromFile_ || !rw_ || !rw_->Adapter()) return;
    for (const auto &device : devices_)
        ReadDevice(device.get(), StorableMemories, handler);
}

void TLanDevices::CheckValues(const TMemList &items) const
{
    for (TDeviceMemoryItem *item : items) {
        // Only valid settings items are checked. The first problem found is thrown with its
        // control, so the caller can point at it.
        if (!item || !item->IsValid() || !IsSettingsItem(item)) continue;
        for (IBoundControl *control : item->Listeners()) {
            const QString problem = control->ValueProblem();
            if (!problem.isEmpty()) throw EInvalidValue(problem, control);
        }
    }
}

TMemList TLanDevices::ItemsOf(TLanDevice *device, TMemorySet set)
{
    TMemList items;
    // Items come in memory-id order from mlInt to mlMsg. Ids the device has no item for are
    // skipped.
    for (int id = mlInt; id <= mlMsg; ++id)
        if (InMemorySet(set, id))
            if (TDeviceMemoryItem *item = device->ItemByMemID(id)) items.push_back(item);
    return items;
}

void TLanDevices::WriteAll(const TProgressHandler &handler)
{
    // Every value is checked before anything goes to any module.
    for (const auto &device : devices_)
        CheckValues(ItemsOf(device.get(), StorableMemories));
    // An exception from one device stops the devices after it.
    for (const auto &device : devices_)
        WriteDevice(device.get(), StorableMemories, handler);
}

void TLanDevices::ReadDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler)
{
    if (!CanOperate(device)) return;
    TProgressScope progress(*this, handler);
    // Refusal is reported again on this read's next access query, even if it was reported before.
    device->ReportAccess = true;
    for (int id = mlInt; id <= mlFlash; ++id) {
        if (!InMemorySet(set, id)) continue;
        // Example for the main module: a variant of 2 sizes its flash item to 0, and 3 sizes it to
        // 65536. Any other variant leaves the flash size as it was, while the mlExt item is set to
        // 1024 on each pass.
        if (device->Addr() == AddrMain) {
            // The main unit's variant decides how much of two memories exists.
            if (id == mlFlash) {
                if (TDeviceMemoryItem *flash = device->ItemByMemID(mlFlash)) {
                    if (mainVariant_ == 2)
                        flash->SetUsedSize(0);
                    else if (mainVariant_ == 3)
                        flash->SetUsedSize(65536);
                }
            }
            if (TDeviceMemoryItem *ext = device->ItemByMemID(mlExt)) ext->SetUsedSize(1024);
        }
        TDeviceMemoryItem *item = device->ItemByMemID(id);
        // The sizes above are set even though only RAM items are read here.
        if (!IsReadable(item)) continue;
        // Repeats until the read succeeds or the user answers "no". The bare throw passes the
        // original exception on.
        for (;;) {
            try {
                item->Update(rw_);
                break;
            } catch (const std::exception &) {
                const QString question = QString::fromUtf16(u"Ошибка при чтении: ") +
                                         Quoted(*item) + QStringLiteral("\r\n") +
                                         QString::fromUtf16(u" Повторить чтение?");
                if (!AskYes(question)) throw;
            }
        }
    }
}

void TLanDevices::WriteDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler)
{
    // Controls store their values into the items first, and those values are checked.
    WritePass(device, set, handler, true);
}

void TLanDevices::WritePass(TLanDevice *device, TMemorySet set, const TProgressHandler &handler,
                            bool storeControls)
{
    // A snapshot restore passes false, so neither the value check nor the controls' store rules
    // apply to its bytes.
    if (storeControls) CheckValues(ItemsOf(device, set));
    if (!CanOperate(device)) return;
    TProgressScope progress(*this, handler);
    // The items' pending bytes (the controls store their values first) are the plans.
    std::vector<TWritePlan> plans;
    for (int id = mlInt; id <= mlMsg; ++id) {
        if (!InMemorySet(set, id)) continue;
        // Sizing runs for every id in the set, before the item is looked at.
        SizeForWrite(device, id);
        TDeviceMemoryItem *item = device->ItemByMemID(id);
        // Only settings items are written, and only memories the channel handles.
        if (!IsSettingsItem(item) || !InMemorySet(rw_->Memories, id)) continue;
        TWritePlan plan;
        plan.Item = item;
        plan.FromItem = true;
        for (const auto &[address, count] : item->PendingRanges(storeControls))
            plan.Ranges.push_back({address, count});
        if (plan.Ranges.empty()) {
            // Nothing due: changes that came back to the module's values are no changes.
            if (item->IsValid() && item->Size() > 0) item->SettleModified();
            continue;
        }
        // The item's whole image goes with the ranges; the job sends only the ranged bytes.
        plan.Image = item->Image();
        plan.CountTotal();
        plans.push_back(std::move(plan));
    }
    // Cleared first, so a job that makes no snapshot leaves none from an earlier write.
    lastSnapshot_.clear();
    TWriteJob job(*this);
    job.Questions = questions_;
    job.Snapshots = snapshots_;
    job.Progress = [this](const QString &name, int done, int total) {
        if (OnProgress) OnProgress(name, done, total);
    };
    const TWriteReport report = job.Write(device, plans);
    // Kept before any rethrow, so even a failed write leaves its snapshot known.
    lastSnapshot_ = report.Snapshot;
    if (report.Error) std::rethrow_exception(report.Error);
    using TState = TWriteReport::TState;
    // The report is read in a fixed order. An error is rethrown, an absent module returns quietly,
    // and a refusal throws with its detail. A stop throws with the failures, and a lost module
    // with no failures throws with its detail.
    if (report.State == TState::Absent) return;
    if (report.State == TState::Refused)
        throw ELanDev(QStringLiteral("%1: %2").arg(device->Name(), report.Detail));
    const QString rn = QStringLiteral("\r\n");
    if (report.Stopped)
        throw ELanDev(QString::fromUtf16(u"Запись прервана: %1").arg(report.Failures.join(rn)));
    if (report.State == TState::Lost && report.Failures.isEmpty())
        throw ELanDev(QStringLiteral("%1: %2").arg(device->Name(), report.Detail));
    if (!questions_) return;
    // What failed while the user went on, or what the read-back found; what the module kept.
    QStringList told = report.LockLines;
    if (report.State != TState::Done) {
        told << (report.Failures.isEmpty() ? QStringList{report.Detail} : report.Failures);
        questions_->Inform(QString::fromUtf16(u"%1: записано не всё.").arg(device->Name()) + rn +
                           told.join(rn));
    } else if (!told.isEmpty()) {
        questions_->Inform(told.join(rn));
    }
}

void TLanDevices::SizeForWrite(TLanDevice *device, int id)
{
    // Only the main module's mlExt memory is sized for a write. A variant of 2 gives 512 bytes and
    // 3 gives 1024, while reading always sets 1024.
    if (device->Addr() != AddrMain || id != mlExt) return;
    if (TDeviceMemoryItem *ext = device->ItemByMemID(mlExt)) {
        if (mainVariant_ == 2)
            ext->SetUsedSize(512);
        else if (mainVariant_ == 3)
            ext->SetUsedSize(1024);
    }
}

void TLanDevices::RestoreSnapshot(const QString &path, const TProgressHandler &handler)
{
    const std::vector<TSnapshotMemory> memories = TSnapshots::Load(path, *this);
    // Load must return at least one memory. The device is taken from the first one, while the set
    // below holds every memory's bit.
    TLanDevice *device = memories.front().Item->Device();
    if (!CanOperate(device))
        throw ELanDev(QString::fromUtf16(u"%1: модуль не отвечает, снимок не записан")
                          .arg(device->Name()));
    TMemorySet set = 0;
    for (const TSnapshotMemory &m : memories)
        set |= MemoryBit(m.Item->MemID());
    // Only the snapshot's bytes may go out: changes pending in those memories would go with
    // them unseen.
    QStringList unread;
    for (const TSnapshotMemory &m : memories) {
        // Only a valid item's modified state counts as pending changes.
        if (m.Item->IsValid() && m.Item->IsModified())
            throw ELanDev(QString::fromUtf16(u"%1: есть незаписанные изменения; запишите или "
                                             u"отмените их, затем повторите")
                              .arg(m.Item->FullName()));
        // Reading first gives each memory the module's own image under the snapshot's bytes.
        if (!EnsureRead(m.Item, unread))
            throw ELanDev(unread.join(QStringLiteral("\r\n")));
    }
    for (const TSnapshotMemory &m : memories) {
        TDeviceMemoryItem *item = m.Item;
        // Example: the main module's mlExt memory with variant 2 is sized to 512 here, so a
        // snapshot range at 1000 of 10 bytes fails the check and nothing is written.
        if (item->Size() < item->Capacity()) SizeForWrite(device, item->MemID());
        for (const auto &[address, count] : m.Ranges) {
            if (address + count > item->Size())
                throw ELanDev(QString::fromUtf16(u"%1: байты снимка за пределами памяти модуля, "
                                                 u"ничего не записано")
                                  .arg(item->FullName()));
        }
    }
    // The pages show the restored values; the bytes go out as they are, past the controls'
    // store rules.
    for (const TSnapshotMemory &m : memories)
        m.Item->PutBack(m.Ranges, m.Bytes);
    // false: the snapshot's bytes go out as put back, and controls do not store over them.
    WritePass(device, set, handler, false);
}

QString TLanDevices::WriteFailureText(const TDeviceMemoryItem &item, const QString &reason,
                                      int written, int total)
{
    return TWriteJob::FailureText(item, reason, written, total);
}

bool TLanDevices::EnsureRead(TDeviceMemoryItem *item, QStringList &failures)
{
    // A valid item is not read again, and the bus is not asked.
    if (item->IsValid()) return true;
    try {
        TLanDevice *device = item->Device();
        if (!device || !device->IsPresent() || !device->HasAccess())
            throw ELanDev(QString::fromUtf16(u"модуль не отвечает или отказал в доступе"));
        item->Update(rw_);
        return true;
    } catch (const std::exception &e) {
        // The failure is added to the list with its reason, and the caller decides what to do.
        failures << QString::fromUtf16(
                        u"%1: не удалось прочитать из модуля (%2), ничего не изменено")
                        .arg(item->FullName(), ErrorText(e));
        return false;
    }
}

void TLanDevices::ResetDevice(TLanDevice *device, TMemorySet set, const TProgressHandler &handler)
{
    if (!CanOperate(device)) return;
    TProgressScope progress(*this, handler);
    QStringList unread;
    for (int id = mlInt; id <= mlMsg; ++id) {
        if (!InMemorySet(set, id)) continue;
        TDeviceMemoryItem *item = device->ItemByMemID(id);
        // Only settings items are reset. One that cannot be read is listed and skipped, so it gets
        // no defaults on top of an unknown image.
        if (!IsSettingsItem(item)) continue;
        // Defaults go into the module's own image: bytes no control covers and the settings
        // the module locks keep the module's values.
        if (!EnsureRead(item, unread)) continue;
        try {
            item->Clear(rw_);
        } catch (const std::exception &) {
            const QString question = QString::fromUtf16(u"Элемент недоступен: ") + Quoted(*item) +
                                     QStringLiteral("\r\n") +
                                     QString::fromUtf16(u" Продолжить чтение?");
            if (!AskYes(question)) throw;
        }
    }
    // The items that were skipped are told together once all the others are done.
    if (!unread.isEmpty() && questions_)
        questions_->Inform(QString::fromUtf16(u"Значения по умолчанию не установлены:\r\n") +
                           unread.join(QStringLiteral("\r\n")));
}

void TLanDevices::InvalidateAll()
{
    for (const auto &device : devices_)
        device->InvalidateItems();
}

void TLanDevices::SaveLockFlags(TDeviceMemoryItem &item, TFileRW &channel) const
{
    // No control stores the flag bytes: they go with the settings as the module holds them,
    // so that a file read back shows what the module locked. A flag byte the module did not
    // tell is stored as 0xFF, which locks nothing: left out, it would read as 00 inside the
    // span the save writes and lock every setting it rules.
    if (!rules_ || !item.IsValid()) return;
    // Selects the item, so the addresses below count from its start. This runs after Transfer, so
    // these bytes replace whatever it wrote there.
    channel.SetItem(&item);
    const auto lanAddr = static_cast<std::uint8_t>(item.Device()->Addr());
    for (int flag : rules_->LockFlags(lanAddr, item.MemID())) {
        // A flag at or beyond the item's size is skipped.
        if (flag >= item.Size()) continue;
        const std::uint8_t byte = item.ModuleKnows(flag) ? item.ModuleByte(flag) : 0xFF;
        channel.Write(flag, 1, &byte);
    }
}

void TLanDevices::SaveToFile(const TMemList &items, TFileRW &channel,
                             const TProgressHandler &handler)
{
    CheckValues(items);
    TProgressScope progress(*this, handler);
    // The channel takes every device while saving.
    channel.AcceptAll = true;
    channel.Commits = false;
    for (TDeviceMemoryItem *item : items) {
        // Items outside the storable memories, and null entries, are skipped.
        if (!item || !InMemorySet(StorableMemories, item->MemID())) continue;
        try {
            channel.SetDevice(item->Device());
            item->Transfer(&channel);
            SaveLockFlags(*item, channel);
        } catch (const std::exception &) {
            const QString question = QString::fromUtf16(u"Элемент недоступен: ") + Quoted(*item) +
                                     QStringLiteral("\r\n") +
                                     QString::fromUtf16(u" Продолжить сохранение?");
            if (!AskYes(question)) throw;
        }
    }
    // Runs even when the user chose to pass over some items. An exception before this point leaves
    // the file on disk as it was.
    channel.Flush();
}

void TLanDevices::LoadFromFile(const TMemList &items, TFileRW &channel,
                               const TProgressHandler &handler)
{
    // Loading needs the bus: the module's bytes are read first.
    if (fromFile_ || !rw_ || !rw_->Adapter()) return;
    channel.AcceptAll = false;
    // Check runs before any read, so the chunks it finds unsound are never loaded.
    channel.Check(*this);
    TProgressScope progress(*this, handler);
    QStringList absent;
    QStringList unread;
    QStringList locked;
    for (TDeviceMemoryItem *item : items) {
        if (!item || !InMemorySet(StorableMemories, item->MemID())) continue;
        // A memory the file does not hold would load as zeros and then overwrite the
        // module's settings with them: leave it as it is.
        if (!channel.HoldsItem(item)) {
            absent << item->FullName();
            continue;
        }
        // The module's own bytes come first: what the file does not hold keeps the module's
        // value, and the locks are the module's.
        if (!EnsureRead(item, unread)) continue;
        auto *settings = dynamic_cast<TEEMemoryItem *>(item);
        try {
            // A copy of the module's image taken before the file's bytes are laid over it.
            const std::vector<std::uint8_t> moduleImage = item->Image();
            channel.SetDevice(item->Device());
            item->Update(&channel);
            // What the module locks keeps its value: the write's lock rule, on the module's
            // own flag bytes (a page may have read only the bytes of its controls).
            if (settings && rules_) {
                const auto lanAddr = static_cast<std::uint8_t>(item->Device()->Addr());
                std::vector<std::uint8_t> module = moduleImage;
                // Asks the module for these addresses, then copies every byte the module knows
                // into module, not only the ones just asked.
                const auto learn = [&](const std::vector<int> &addresses) {
                    LearnModuleBytes(*rw_, item, addresses);
                    for (int a = 0; a < item->Size(); ++a)
                        if (item->ModuleKnows(a))
                            module[static_cast<std::size_t>(a)] = item->ModuleByte(a);
                };
                // Flag bytes first: which settings are locked, and what they keep, is worked out
                // from the module's flags, never the file's.
                learn(rules_->LockFlags(lanAddr, item->MemID()));
                const IModuleRules::TLocks locks = rules_->Locks(lanAddr, item->MemID(), module);
                std::vector<int> kept;
                for (const auto &[address, mask] : locks.Kept)
                    kept.push_back(address);
                learn(kept);
                for (const QString &name : settings->KeepLocked(module, locks))
                    locked << QStringLiteral("%1: %2").arg(item->FullName(), name);
            }
            // The item is marked modified, so a later write sends what was loaded.
            item->SetModified(true);
        } catch (const std::exception &) {
            const QString question = QString::fromUtf16(u"Элемент недоступен: ") + Quoted(*item) +
                                     QStringLiteral("\r\n") +
                                     QString::fromUtf16(u" Продолжить чтение?");
            if (!AskYes(question)) throw;
        }
    }
    // File problems, memories missing from the file and read failures go in one message. Locked
    // settings go in a separate one.
    QStringList told = channel.Problems();
    for (const QString &name : absent)
        told << QString::fromUtf16(u"В файле нет данных: \"%1\"").arg(name);
    told << unread;
    if (!told.isEmpty() && questions_)
        questions_->Inform(
            QString::fromUtf16(u"Файл \"%1\" прочитан не полностью:\r\n").arg(channel.FileName()) +
            told.join(QStringLiteral("\r\n")));
    if (!locked.isEmpty() && questions_)
        questions_->Inform(
            QString::fromUtf16(
                u"Эти настройки заблокированы модулем и сохранили значение модуля:\r\n") +
            locked.join(QStringLiteral("\r\n")));
}

} // namespace korvan
