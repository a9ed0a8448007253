#include "landevice.h"

#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "devicememoryitem.h"
#include "landevices.h"
#include "lanrw.h"

namespace korvan {

namespace {

// Forces RaiseOnTimeout on for a query and restores the previous value.
class TRaiseOnTimeout
{
public:
    explicit TRaiseOnTimeout(TAdapter &adapter)
        : adapter_(adapter), saved_(adapter.RaiseOnTimeout())
    {
        adapter.SetRaiseOnTimeout(true);
    }
    ~TRaiseOnTimeout() { adapter_.SetRaiseOnTimeout(saved_); }
    TRaiseOnTimeout(const TRaiseOnTimeout &) = delete;
    TRaiseOnTimeout &operator=(const TRaiseOnTimeout &) = delete;

private:
    TAdapter &adapter_;
    bool saved_;
};

constexpr std::uint32_t PresenceCacheMs = 1000;
constexpr int QueryTimeoutMs = 100;
constexpr std::uint8_t PresenceCmd = 3;
constexpr std::uint8_t AccessCmd = 0;
constexpr std::uint8_t AccessRefused = 0x10;
// A damaged frame must not make a module look absent or refusing: the queries are tried three
// times. A module already found absent is asked once per check, so a system with modules
// not installed stays quick to scan.
constexpr int QueryTries = 3;
constexpr int QueryPauseMs = 20;

} // namespace

TLanDevice::TLanDevice(TLanDevices *owner, std::uint8_t addr, const QString &name, int blockSize,
                       std::uint8_t finishCmd, std::uint8_t finishArg)
    : addr_(addr), owner_(owner), name_(name), blockSize_(blockSize), finishCmd_(finishCmd),
      finishArg_(finishArg)
{
}

TLanDevice::~TLanDevice() = default;

TDeviceMemoryItem *TLanDevice::Add(std::unique_ptr<TDeviceMemoryItem> item)
{
    item->SetDevice(this);
    item->SetRW(rw_);
    items_.push_back(std::move(item));
    return items_.back().get();
}

TDeviceMemoryItem *TLanDevice::ItemByMemID(int id) const
{
    for (const auto &item : items_)
        if (item->MemID() == id) return item.get();
    return nullptr;
}

bool TLanDevice::IsPresent()
{
    // A file opened for editing answers for the modules it holds; the bus is not asked.
    if (owner_ && owner_->FromFile()) {
        Online = owner_->FileHolds(addr_);
        return Online;
    }
    const std::uint32_t now = owner_ ? owner_->Tick() : 0;
    if (Checked && now - LastCheck <= PresenceCacheMs) return Online;
    LastCheck = now;
    const int tries = !Checked || Online ? QueryTries : 1;
    Checked = true;
    TAdapter *adapter = owner_ ? owner_->Adapter() : nullptr;
    if (!adapter || adapter->IsOffline()) {
        Online = false;
        return Online;
    }
    TRaiseOnTimeout raise(*adapter);
    try {
        TAdapter::TAnswer answer{};
        Online = adapter->RequestNoData(AddrPC, addr_, PresenceCmd, answer,
                                        TRequestRule{{}, tries, QueryPauseMs, !Online});
    } catch (...) {
        Online = false;
    }
    if (!Online) InvalidateItems();
    return Online;
}

bool TLanDevice::HasAccess()
{
    if (owner_ && owner_->FromFile()) {
        Access = Online;
        AccessAnswered = Online;
        return Access;
    }
    if (!Online) return false;
    TAdapter *adapter = owner_ ? owner_->Adapter() : nullptr;
    if (!adapter) {
        Access = false;
        return false;
    }
    AccessAnswered = false;
    TRaiseOnTimeout raise(*adapter);
    try {
        TAdapter::TAnswer answer{};
        const std::uint8_t data[1] = {0};
        // The answer's first data byte carries the refusal bit: an answer without it is none.
        if (!adapter->Request(AddrPC, addr_, AccessCmd, 1, data, answer, QueryTimeoutMs,
                              TRequestRule{TAnswerShape::AtLeast(1), QueryTries, QueryPauseMs})) {
            Access = false;
            return false;
        }
        AccessAnswered = true;
        const bool granted = (answer[0] & AccessRefused) == 0;
        if (ReportAccess || granted != Access) {
            ReportAccess = false;
            Access = granted;
            if (!granted) adapter->NotifyCode(NoticeAccessDenied, addr_);
        }
    } catch (...) {
        Access = false;
    }
    return Access;
}

void TLanDevice::InvalidateItems()
{
    for (const auto &item : items_)
        item->SetValid(false);
}

bool TLanDevice::AllValid(TMemorySet set) const
{
    for (const auto &item : items_)
        if (InMemorySet(set, item->MemID()) && !item->IsValid()) return false;
    return true;
}

bool TLanDevice::AnyModified(TMemorySet set) const
{
    for (const auto &item : items_)
        if (InMemorySet(set, item->MemID()) && item->IsModified()) return true;
    return false;
}

void TLanDevice::SetRW(TLanRW *rw)
{
    rw_ = rw;
    for (const auto &item : items_)
        item->SetRW(rw);
}

} // namespace korvan
