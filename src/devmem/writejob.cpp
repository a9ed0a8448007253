/*
 * Runs a write pass to one module and reports how it went. Check refuses the pass when the link is
 * gone, the module is absent, access is refused, or the main unit's model would change without
 * consent; it records the device in checked_ and the main unit's variant in variant_, and Write
 * calls it unless that was done earlier. Write then clips plans to that variant, keeps the bits
 * the module locks, saves a snapshot of what the module holds, transfers block by block, sends the
 * finish command when bytes went out, and reads back to compare. A failure before the transfer
 * leaves the module untouched; a later one reports how many bytes went.
 */
#include "writejob.h"

#include <algorithm>

#include "buslink/adapter.h"
#include "devicememoryitem.h"
#include "devicequestions.h"
#include "devmemerrors.h"
#include "landevice.h"
#include "landevices.h"
#include "lanrw.h"
#include "modulerules.h"
#include "snapshots.h"

namespace korvan {

namespace {

// Turns a UTF-16 literal into a QString; every message text is built with it.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Reads are done in pieces of this many bytes (many blocks each).
constexpr int Piece = 256;

// Gives two lowercase hex digits, zero-padded: 10 gives "0a".
QString Hex2(int byte)
{
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
}

// The ranges of the addresses marked in written.
std::vector<TRange> RangesOf(const std::vector<bool> &written)
{
    // Each run of set entries becomes one range: false, true, true, false, true gives {1, 2} and
    // {4, 1}, and an all-false vector gives none.
    std::vector<TRange> ranges;
    const int size = static_cast<int>(written.size());
    for (int a = 0; a < size;) {
        if (!written[static_cast<std::size_t>(a)]) {
            ++a;
            continue;
        }
        int b = a;
        while (b < size && written[static_cast<std::size_t>(b)])
            ++b;
        ranges.push_back({a, b - a});
        a = b;
    }
    return ranges;
}

// "Память настроек: нет ответа по адресу 0x0078, записано 120 из 1024 байт"
QString TransferFailure(const TDeviceMemoryItem &item, const QString &what, int done, int total)
{
    return U(u"%1: %2, записано %3 из %4 байт").arg(item.Name(), what).arg(done).arg(total);
}

QString Reason(const std::exception &e)
{
    // A missing answer names its address in four hex digits; any other error gives ErrorText.
    if (const auto *n = dynamic_cast<const ENoAnswer *>(&e))
        return U(u"нет ответа по адресу 0x%1").arg(n->Address, 4, 16, QLatin1Char('0'));
    return ErrorText(e);
}

// A mismatch of the read-back.
class EMismatch : public EKorvan
{
public:
    using EKorvan::EKorvan;
};

} // namespace

void TWritePlan::CountTotal()
{
    // Total must be recounted whenever ranges change, as SizeByVariant and KeepLocks do.
    Total = 0;
    for (const TRange &r : Ranges)
        Total += r.Count;
}

// rw_ is the device list's bus channel, dereferenced here, so the list must have one; rules_ may
// be null, and every use checks it.
TWriteJob::TWriteJob(TLanDevices &devices)
    : devices_(devices), rw_(*devices.RW()), rules_(devices.Rules())
{
}

TDeviceMemoryItem *TWriteJob::LiveItem(TLanDevice *device, const TWritePlan &plan) const
{
    // The plan only supplies a memory id; locks, transfer and read-back always use this device's
    // item with that id.
    return device->ItemByMemID(plan.Item->MemID());
}

bool TWriteJob::LinkLost() const
{
    // Having no adapter counts as a lost link, just as an offline adapter does.
    return !rw_.Adapter() || rw_.Adapter()->IsOffline();
}

bool TWriteJob::AskYes(const QString &text) const
{
    // Without a Questions object every question counts as a no, so any pass that needs consent
    // stops.
    return Questions && Questions->Ask(text) == TQuestionAnswer::Yes;
}

QString TWriteJob::FailureText(const TDeviceMemoryItem &item, const QString &reason, int written,
                               int total)
{
    return U(u"%1: модулю передано %2 байт из %3, остальные изменения не записаны и ждут записи "
             u"(%4)")
        .arg(item.FullName())
        .arg(written)
        .arg(total)
        .arg(reason);
}

QString TWriteJob::ModelText(std::uint8_t planned, std::uint8_t held) const
{
    const auto name = [this](std::uint8_t byte) {
        // Without rules, the model is shown as "0x" and two hex digits.
        return rules_ ? rules_->ModelName(byte) : QStringLiteral("0x") + Hex2(byte);
    };
    return U(u"модель записи: %1, у главного модуля: %2").arg(name(planned), name(held));
}

TWriteReport TWriteJob::NotTried(TLanDevice *device) const
{
    TWriteReport report;
    report.Device = device;
    report.Required = true;
    // The link at this moment decides the state: Lost when it is gone, Interrupted otherwise.
    if (LinkLost()) {
        report.State = TWriteReport::TState::Lost;
        report.Detail = U(u"не записан: связь потеряна");
    } else {
        report.State = TWriteReport::TState::Interrupted;
        report.Detail = U(u"не записан: запись прервана");
    }
    return report;
}

void LearnModuleBytes(TLanRW &rw, TDeviceMemoryItem *item, const std::vector<int> &addresses)
{
    // Only addresses inside Size whose module value is not yet known are read; the rest are
    // already in the item.
    rw.SetDevice(item->Device());
    rw.SetItem(item);
    std::vector<int> unknown;
    for (int a : addresses)
        if (a >= 0 && a < item->Size() && !item->ModuleKnows(a)) unknown.push_back(a);
    // Sorting and removing duplicates lets runs be found: unknown addresses {5, 3, 4, 4, 300}
    // become the runs 3 to 5 and 300, which take two reads.
    std::sort(unknown.begin(), unknown.end());
    unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
    for (std::size_t i = 0; i < unknown.size();) {
        std::size_t j = i + 1;
        // A run grows while addresses stay consecutive and less than Piece apart from its start:
        // unknown 0 to 599 reads 0-255, 256-511 and 512-599.
        while (j < unknown.size() && unknown[j] == unknown[j - 1] + 1 &&
               unknown[j] - unknown[i] < Piece)
            ++j;
        const int first = unknown[i];
        const int count = unknown[j - 1] - first + 1;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
        // A failing read throws out of here; the runs read before it stay recorded in the item.
        rw.Read(first, count, bytes.data());
        item->SetModuleBytes(first, count, bytes.data());
        i = j;
    }
}

void TWriteJob::LearnModule(TDeviceMemoryItem *item, const std::vector<int> &addresses)
{
    LearnModuleBytes(rw_, item, addresses);
}

void TWriteJob::LearnModule(TDeviceMemoryItem *item, const std::vector<TRange> &ranges)
{
    std::vector<int> addresses;
    for (const TRange &r : ranges)
        for (int a = r.Address; a < r.Address + r.Count; ++a)
            addresses.push_back(a);
    LearnModule(item, addresses);
}

bool TWriteJob::Check(TLanDevice *device, std::vector<TWritePlan> &plans, TWriteReport &report)
{
    report.Device = device;
    report.Required = true;
    // The link is checked first, so a lost link is never reported as an absent module.
    if (LinkLost()) {
        report = NotTried(device);
        return false;
    }
    if (!device->IsPresent()) {
        report.State = TWriteReport::TState::Absent;
        report.Detail = U(u"не отвечает");
        // The link went while the module was asked for.
        if (LinkLost()) report = NotTried(device);
        return false;
    }
    // Access is asked for only when CheckAccess is set; AccessAnswered separates a refusal from a
    // silence.
    if (CheckAccess && !device->HasAccess()) {
        if (device->AccessAnswered) {
            report.State = TWriteReport::TState::Refused;
            report.Detail = U(u"отказано в доступе");
        } else {
            report.State = TWriteReport::TState::Failed;
            report.Detail = U(u"нет ответа на запрос доступа");
        }
        return false;
    }
    if (device->Addr() == AddrMain) {
        // The model byte decides how much of the main unit's memories exists, and a plan
        // that would change it goes only when asked for.
        TDeviceMemoryItem *ext = device->ItemByMemID(mlExt);
        // A plan changes the model when it writes the main unit's ext memory with image bytes and
        // has a range starting at address 0.
        const auto writesModel = [&](const TWritePlan &p) {
            return p.Item->Device()->Addr() == AddrMain && p.Item->MemID() == mlExt &&
                   !p.Image.empty() &&
                   std::any_of(p.Ranges.begin(), p.Ranges.end(),
                               [](const TRange &r) { return r.Address == 0 && r.Count > 0; });
        };
        const auto modelPlan = std::find_if(plans.begin(), plans.end(), writesModel);
        // The window sizes the memories by the variant it knows; bytes from elsewhere are
        // sized by the model the module reports.
        const bool fromElsewhere = std::any_of(plans.begin(), plans.end(), [](const TWritePlan &p) {
            return p.Item->Device()->Addr() == AddrMain && !p.FromItem;
        });
        // variant_ starts from what the device list knows; 0 means unknown.
        variant_ = devices_.MainVariant();
        // The model byte is read when the variant is unknown and main-unit bytes come from
        // elsewhere, or when a plan writes the model, so the comparison below uses the module's
        // own value.
        if (ext && ((variant_ == 0 && fromElsewhere) || modelPlan != plans.end())) {
            try {
                LearnModule(ext, std::vector<int>{0});
            } catch (const std::exception &e) {
                report.State = TWriteReport::TState::Failed;
                report.Detail = U(u"модель не прочитана: %1").arg(ErrorText(e));
                return false;
            }
            // An unknown variant is taken from the model the module reports.
            if (variant_ == 0) variant_ = TLanDevices::VariantOfModel(ext->ModuleByte(0));
            // A planned model byte equal to the module's is no change and raises no question.
            if (modelPlan != plans.end() && modelPlan->Image[0] != ext->ModuleByte(0)) {
                report.ModelChange = true;
                report.ModelPlanned = modelPlan->Image[0];
                report.ModelHeld = ext->ModuleByte(0);
                const QString models = ModelText(report.ModelPlanned, report.ModelHeld);
                // AllowModelChange skips the question; a no leaves the report Refused with nothing
                // written.
                if (!AllowModelChange &&
                    !AskYes(U(u"Запись сменит модель главного модуля (%1).\r\n Продолжить "
                              u"запись?")
                                .arg(models))) {
                    report.State = TWriteReport::TState::Refused;
                    report.Detail = models + U(u"; модель не изменена, ничего не записано");
                    return false;
                }
            }
        }
    }
    // The device is recorded so that Write does not check it a second time.
    checked_.push_back(device);
    return true;
}

void TWriteJob::SizeByVariant(TLanDevice *device, std::vector<TWritePlan> &plans,
                              QStringList &notes)
{
    // Nothing changes off the main unit or while the variant is unknown.
    if (device->Addr() != AddrMain || variant_ == 0) return;
    if (TDeviceMemoryItem *ext = device->ItemByMemID(mlExt))
        ext->SetUsedSize(variant_ == 2 ? 512 : 1024);
    if (TDeviceMemoryItem *flash = device->ItemByMemID(mlFlash))
        flash->SetUsedSize(variant_ == 2 ? 0 : flash->Capacity());
    if (variant_ != 2) return;
    // Only variant 2 clips plans: flash plans are emptied and ext ranges are cut at 512, so {500,
    // 20} becomes {500, 12} and {600, 10} is dropped.
    for (TWritePlan &plan : plans) {
        if (plan.Item->Device()->Addr() != AddrMain || plan.Ranges.empty()) continue;
        if (plan.Item->MemID() == mlFlash) {
            notes << U(u"память Flash пропущена (у модуля её нет)");
            plan.Ranges.clear();
        } else if (plan.Item->MemID() == mlExt) {
            std::vector<TRange> kept;
            for (TRange r : plan.Ranges) {
                r.Count = std::min(r.Count, 512 - r.Address);
                if (r.Count > 0) kept.push_back(r);
            }
            plan.Ranges = kept;
            notes << U(u"записаны первые 512 байт памяти настроек, как у этой модели");
        }
        // Totals are recounted for every main-unit plan with ranges, whether it was clipped or
        // not.
        plan.CountTotal();
    }
}

void TWriteJob::KeepLocks(TDeviceMemoryItem *item, TWritePlan &plan, TWriteReport &report)
{
    // Without rules or ranges there is nothing to keep.
    if (!rules_ || plan.Ranges.empty()) return;
    const auto lanAddr = static_cast<std::uint8_t>(item->Device()->Addr());
    const int size = std::min<int>(item->Size(), static_cast<int>(plan.Image.size()));
    std::vector<int> flags;
    // Flags at or beyond the smaller of the used size and the image size are left out.
    for (int flag : rules_->LockFlags(lanAddr, item->MemID()))
        if (flag < size) flags.push_back(flag);
    // With no flag left in range, nothing is locked here.
    if (flags.empty()) return;

    std::vector<bool> written(static_cast<std::size_t>(size), false);
    for (const TRange &r : plan.Ranges)
        for (int a = std::max(r.Address, 0); a < std::min(r.Address + r.Count, size); ++a)
            written[static_cast<std::size_t>(a)] = true;
    const auto isWritten = [&](int address) {
        return address >= 0 && address < size && written[static_cast<std::size_t>(address)];
    };

    // The flags are learned first because the rules judge the locks from the module's flag bytes;
    // the other entries of module stay zero.
    LearnModule(item, flags);
    std::vector<std::uint8_t> module(static_cast<std::size_t>(item->Capacity()), 0);
    for (int flag : flags)
        module[static_cast<std::size_t>(flag)] = item->ModuleByte(flag);
    const IModuleRules::TLocks locks = rules_->Locks(lanAddr, item->MemID(), module);

    // The module's bytes of what it keeps: a byte shared by a locked and a free setting is
    // written with the module's locked bits, and the window's image takes the module's value
    // of a byte kept whole.
    std::vector<int> needed;
    // A partly kept byte always needs the module's value for merging; a wholly kept one only when
    // the window's item is to show it.
    for (const auto &[address, mask] : locks.Kept)
        if (isWritten(address) && (mask != 0xFF || plan.FromItem)) needed.push_back(address);
    LearnModule(item, needed);

    QStringList names;
    for (const IModuleRules::TLockedSetting &s : locks.Settings)
        if (std::any_of(s.Bits.begin(), s.Bits.end(),
                        [&](const auto &b) { return isWritten(b.first); }))
            names << s.Name;
    bool flagsDiffer = false;
    bool changed = false;
    for (const auto &[address, mask] : locks.Kept) {
        if (!isWritten(address)) continue;
        auto &byte = plan.Image[static_cast<std::size_t>(address)];
        // A wholly kept byte leaves the write; a lock flag that differs is only reported and never
        // written.
        if (mask == 0xFF) {
            if (std::binary_search(flags.begin(), flags.end(), address) &&
                byte != item->ModuleByte(address))
                flagsDiffer = true;
            written[static_cast<std::size_t>(address)] = false;
            if (plan.FromItem) byte = item->ModuleByte(address);
        } else {
            // Kept bits come from the module and the rest from the image: image 0xA0, module 0x05
            // and mask 0x0F give 0xA5.
            byte = static_cast<std::uint8_t>((byte & ~mask) | (item->ModuleByte(address) & mask));
        }
        // For the window's own memory, the item follows the image, so it shows what the module
        // will hold.
        if (plan.FromItem && item->Data()[address] != byte) {
            item->Data()[address] = byte;
            item->MarkChanged(address, 1);
        }
        // A wholly kept byte is no longer due for the module.
        if (plan.FromItem && mask == 0xFF) item->MarkDirty(address, 1, false);
        changed = true;
    }
    if (!names.isEmpty())
        report.LockLines << item->FullName() + U(u": заблокировано модулем: ") +
                                names.join(QStringLiteral(", "));
    if (flagsDiffer)
        report.LockLines << item->FullName() + U(u": флаги блокировки оставлены как в модуле");
    if (!changed) return;
    // Ranges are rebuilt from written, which ends at the size above, so kept bytes split them: {0,
    // 8} with byte 3 kept becomes {0, 3} and {4, 4}.
    plan.Ranges = RangesOf(written);
    plan.CountTotal();
    if (plan.FromItem) item->NotifyChanged();
}

QString TWriteJob::TakeSnapshot(TLanDevice *device, std::vector<TWritePlan> &plans)
{
    // With no snapshot store, or no bytes for this device, the path is empty and the pass goes on
    // without a snapshot.
    if (!Snapshots) return {};
    std::vector<TSnapshotMemory> memories;
    for (const TWritePlan &plan : plans) {
        if (plan.Item->Device()->Addr() != device->Addr() || plan.Ranges.empty()) continue;
        TDeviceMemoryItem *item = LiveItem(device, plan);
        // The bytes the item does not know the module's value of are read once, in runs.
        try {
            LearnModule(item, plan.Ranges);
        } catch (const std::exception &e) {
            // A failed read stops the pass before any byte is written.
            throw ELanDev(U(u"%1: не удалось прочитать байты модуля для снимка перед записью "
                            u"(%2), ничего не записано")
                              .arg(item->FullName(), ErrorText(e)));
        }
        TSnapshotMemory memory;
        memory.Item = item;
        memory.Bytes.assign(static_cast<std::size_t>(item->Capacity()), 0);
        for (const TRange &r : plan.Ranges) {
            memory.Ranges.emplace_back(r.Address, r.Count);
            for (int a = r.Address; a < r.Address + r.Count; ++a)
                memory.Bytes[static_cast<std::size_t>(a)] = item->ModuleByte(a);
        }
        // What the write is about to send (the module's locks applied), for the history.
        memory.Written = plan.Image;
        // Written is sized like Bytes, which Save needs before it writes the written-byte lines.
        memory.Written.resize(memory.Bytes.size(), 0);
        memories.push_back(std::move(memory));
    }
    if (memories.empty()) return {};
    return Snapshots->Save(memories);
}

void TWriteJob::Transfer(TDeviceMemoryItem *item, TWritePlan &plan, int &done, bool &interrupted)
{
    // Writes go in the device's write block size: block 16 and range {0x10, 40} give writes of 16,
    // 16 and 8 bytes.
    const int block = TLanRW::WriteBlockSize(*item->Device());
    const QString name = item->FullName();
    for (const TRange &r : plan.Ranges) {
        for (int pos = r.Address; pos < r.Address + r.Count; pos += block) {
            // Cancellation is checked before each block, so a cancel leaves whole blocks sent, and
            // done counts them.
            if (Cancelled && Cancelled()) {
                interrupted = true;
                return;
            }
            const int n = std::min(block, r.Address + r.Count - pos);
            const std::uint8_t *bytes = plan.Image.data() + pos;
            rw_.SetDevice(item->Device());
            rw_.SetItem(item);
            rw_.Write(pos, n, bytes);
            // The item learns what the module now holds without a read; for the window's memory,
            // those bytes stop being dirty.
            item->SetModuleBytes(pos, n, bytes);
            if (plan.FromItem) item->MarkDirty(pos, n, false);
            done += n;
            // Progress gets the bytes of this plan so far and the plan's total.
            if (Progress) Progress(name, done, plan.Total);
        }
    }
}

void TWriteJob::ReadBack(TLanDevice *device, std::vector<TWritePlan> &plans,
                         TWriteReport &report)
{
    // Every plan of this device is read back in Piece chunks, and the values read replace what the
    // item held as the module's bytes.
    for (TWritePlan &plan : plans) {
        if (plan.Item->Device()->Addr() != device->Addr()) continue;
        TDeviceMemoryItem *item = LiveItem(device, plan);
        rw_.SetDevice(device);
        rw_.SetItem(item);
        for (const TRange &r : plan.Ranges) {
            std::vector<std::uint8_t> back(static_cast<std::size_t>(r.Count));
            for (int pos = 0; pos < r.Count; pos += Piece)
                rw_.Read(r.Address + pos, std::min(Piece, r.Count - pos), back.data() + pos);
            item->SetModuleBytes(r.Address, r.Count, back.data());
            for (int k = 0; k < r.Count; ++k) {
                const int address = r.Address + k;
                const std::uint8_t want = plan.Image[static_cast<std::size_t>(address)];
                const std::uint8_t got = back[static_cast<std::size_t>(k)];
                if (got == want) continue;
                // The byte is still due for the module.
                if (plan.FromItem) item->MarkDirty(address, 1, true);
                // Only the first mismatch is described, but every differing byte is marked; the
                // throw comes only after all plans were read.
                if (report.Mismatch.isEmpty())
                    report.Mismatch = U(u"%1: по адресу 0x%2 записано %3, прочитано %4")
                                          .arg(item->Name())
                                          .arg(address, 4, 16, QLatin1Char('0'))
                                          .arg(Hex2(want), Hex2(got));
            }
        }
    }
    if (!report.Mismatch.isEmpty()) throw EMismatch(report.Mismatch);
}

TWriteReport TWriteJob::Write(TLanDevice *device, std::vector<TWritePlan> &plans)
{
    TWriteReport report;
    report.Device = device;
    // A device checked before this call is not asked again; when Check refuses, it has already
    // filled the report.
    if (std::find(checked_.begin(), checked_.end(), device) == checked_.end() &&
        !Check(device, plans, report))
        return report;
    report.Required = true;
    // A cancel before any work reports the module as not tried.
    if (Cancelled && Cancelled()) return NotTried(device);

    QStringList notes;
    // Sizing comes before gathering, so plans emptied by the variant are left out of mine.
    SizeByVariant(device, plans, notes);
    std::vector<TWritePlan *> mine;
    for (TWritePlan &plan : plans)
        if (plan.Item->Device()->Addr() == device->Addr() && !plan.Ranges.empty())
            mine.push_back(&plan);

    // What the module locks stays as it is, and what it holds in the bytes to be written is
    // kept first; without either nothing is written.
    try {
        // A failed read of flags or kept bytes ends the pass with nothing written, as Lost when
        // the link went.
        for (TWritePlan *plan : mine)
            KeepLocks(LiveItem(device, *plan), *plan, report);
    } catch (const std::exception &e) {
        report.State = LinkLost() ? TWriteReport::TState::Lost : TWriteReport::TState::Failed;
        report.Detail = U(u"флаги блокировки не прочитаны (%1), ничего не записано")
                            .arg(ErrorText(e));
        report.Error = std::make_exception_ptr(ELanDev(device->Name() + U(u": ") + report.Detail));
        return report;
    }
    try {
        // The snapshot comes after KeepLocks, so it covers exactly the bytes that will be written.
        report.Snapshot = TakeSnapshot(device, plans);
    } catch (const std::exception &e) {
        report.State = LinkLost() ? TWriteReport::TState::Lost : TWriteReport::TState::Failed;
        report.Detail = U(u"снимок перед записью не сохранён (%1), ничего не записано")
                            .arg(ErrorText(e));
        report.Error = std::current_exception();
        return report;
    }
    if (!report.Snapshot.isEmpty()) notes << U(u"снимок до записи: %1").arg(report.Snapshot);

    bool interrupted = false;
    QString failure;
    for (TWritePlan *plan : mine) {
        // KeepLocks can have emptied a plan's ranges.
        if (plan->Ranges.empty()) continue;
        TDeviceMemoryItem *item = LiveItem(device, *plan);
        report.Total += plan->Total;
        int done = 0;
        try {
            Transfer(item, *plan, done, interrupted);
        } catch (const std::exception &e) {
            // When the link is gone, its loss is the reason rather than the error of the failed
            // block.
            const QString reason = LinkLost() ? U(u"связь потеряна") : Reason(e);
            report.Failures << FailureText(*item, LinkLost() ? reason : ErrorText(e), done,
                                           plan->Total);
            if (failure.isEmpty()) failure = TransferFailure(*item, reason, done, plan->Total);
            // Bytes sent before the failure still count, so the finish command below still goes.
            report.Confirmed += done;
            if (plan->FromItem) item->SettleModified();
            if (OnFailure) OnFailure();
            const QString question = U(u"Элемент недоступен: \"") + item->FullName() +
                                     U(u"\"\r\n") + report.Failures.back() +
                                     U(u"\r\n Продолжить запись?");
            // With the link gone there is no question; otherwise the user decides whether the
            // remaining memories are written.
            if (LinkLost() || !AskYes(question)) {
                report.Stopped = true;
                break;
            }
            continue;
        }
        report.Confirmed += done;
        if (interrupted) {
            failure = TransferFailure(*item, U(u"запись прервана"), done, plan->Total);
            if (plan->FromItem) item->SettleModified();
            break;
        }
        // SettleModified runs for every memory taken from the window's item, whether it finished,
        // failed or was interrupted.
        if (plan->FromItem) item->SettleModified();
    }
    // The finish command ends the pass for whatever reached the module, even when a memory
    // failed: the module must hear the end of every pass that changed it.
    if (report.Confirmed > 0) {
        rw_.SetDevice(device);
        rw_.Finish();
        // FinishSent comes from the channel, so the report says whether the command actually went
        // out.
        report.FinishSent = rw_.FinishSent();
    }
    const QString finish = report.FinishSent ? U(u"команда завершения отправлена")
                                             : U(u"команда завершения не отправлена");
    if (!failure.isEmpty()) {
        // Interruption takes precedence over a lost link, which takes precedence over a plain
        // failure.
        report.State = interrupted ? TWriteReport::TState::Interrupted
                       : LinkLost() ? TWriteReport::TState::Lost
                                    : TWriteReport::TState::Failed;
        report.Detail = failure;
        if (report.Confirmed > 0) report.Detail += QStringLiteral("; ") + finish;
        if (!report.Snapshot.isEmpty())
            report.Detail += U(u"; снимок до записи: %1").arg(report.Snapshot);
        return report;
    }
    // Read back what was written and compare.
    try {
        // Read-back runs only when every memory was transferred in full.
        ReadBack(device, plans, report);
    } catch (const std::exception &e) {
        // A mismatch or a failed read marks the pass Failed or Lost even though all bytes went
        // out; the items' modified state is settled anyway.
        report.State = LinkLost() ? TWriteReport::TState::Lost : TWriteReport::TState::Failed;
        report.Detail = U(u"записано, %1, но проверка не удалась: %2").arg(finish, ErrorText(e));
        for (TWritePlan *plan : mine)
            if (plan->FromItem) {
                LiveItem(device, *plan)->SettleModified();
            }
        return report;
    }
    // Success gives the byte total and then the notes from sizing and from the snapshot.
    report.Detail = U(u"записано и проверено %1 байт").arg(report.Total);
    for (const QString &note : notes)
        report.Detail += QStringLiteral("; ") + note;
    return report;
}

} // namespace korvan
