/*
 * Reads and writes a module's memory over the bus adapter for the current device and item
 * (device_, item_). Read splits a range into blocks and confirms each against the adapter's count
 * of surplus answers. When that count moves, the answer just taken and the previous block's answer
 * may belong to other requests, so both are asked again. The last block stays unconfirmed until a
 * later block or Settle clears it, and Write and Finish settle first.
 */
#include "lanrw.h"

#include <algorithm>

#include "buslink/adapter.h"
#include "devicememoryitem.h"
#include "devmemerrors.h"
#include "landevice.h"

namespace korvan {

namespace {

constexpr int SingleByteRead = 85;
constexpr int ReadCommands[] = {87, 88, 89, 90};
constexpr int WriteCommands[] = {80, 81, 82, 83};

std::uint8_t Lo(int address)
{
    return static_cast<std::uint8_t>(address & 0xFF);
}

std::uint8_t Hi(int address)
{
    // For 0x1234, Lo gives 0x34 and Hi gives 0x12.
    return static_cast<std::uint8_t>(address >> 8 & 0xFF);
}

// A block is sent up to three times; the pause lets a late answer to the last try pass by.
TRequestRule BlockRule(TAnswerShape shape)
{
    return TRequestRule{shape, TLanRW::Tries, TLanRW::TimeoutMs};
}

} // namespace

TLanRW::TLanRW(TAdapter *adapter) : adapter_(adapter)
{
    Live = true;
}

int TLanRW::ReadCommand(TMemoryLocation id)
{
    // Locations past mlFlash have no command and give -1, so Read and Write return without sending
    // anything.
    return id <= mlFlash ? ReadCommands[id] : -1;
}

int TLanRW::WriteCommand(TMemoryLocation id)
{
    return id <= mlFlash ? WriteCommands[id] : -1;
}

namespace {

// "<module> : <memory> - <what> 0x<address>", for a block that failed.
template <class TBlockT> ENoAnswer BlockFailure(const TBlockT &block, const char16_t *what)
{
    const QString device = block.Device ? block.Device->Name() : QString();
    const QString item = block.Item ? block.Item->Name() : QString();
    // The address is shown as four zero-padded hex digits, so 0x1A reads 001a; the exception also
    // carries the address itself.
    return ENoAnswer(QString::fromUtf16(u"%1 : %2 - %3 0x%4")
                         .arg(device, item, QString::fromUtf16(what),
                              QStringLiteral("%1").arg(block.Address, 4, 16, QLatin1Char('0'))),
                     block.Address);
}

} // namespace

void TLanRW::RaiseNoAnswer(const TBlock &block) const
{
    throw BlockFailure(block, u"нет ответа на запрос по адресу");
}

void TLanRW::RaiseAmbiguous(const TBlock &block) const
{
    throw BlockFailure(block, u"лишние ответы на запрос по адресу");
}

void TLanRW::Ask(const TBlock &block, std::uint8_t *out)
{
    TAdapter::TAnswer answer{};
    const std::uint8_t dst = block.Device->Addr();
    // A single-byte request carries only the address's low byte; a block request carries the
    // count, then the low and high bytes.
    if (block.Single) {
        const std::uint8_t data[1] = {Lo(block.Address)};
        if (!adapter_->Request(AddrPC, dst, SingleByteRead, 1, data, answer, TimeoutMs,
                               BlockRule(TAnswerShape::Exactly(1))))
            RaiseNoAnswer(block);
    } else {
        const std::uint8_t data[3] = {static_cast<std::uint8_t>(block.Count), Lo(block.Address),
                                      Hi(block.Address)};
        // Only an answer with exactly the bytes asked for counts.
        if (!adapter_->Request(AddrPC, dst, static_cast<std::uint8_t>(block.Cmd), 3, data, answer,
                               TimeoutMs, BlockRule(TAnswerShape::Exactly(block.Count))))
            RaiseNoAnswer(block);
    }
    // The answer rule accepts only exactly Count bytes, and a failed request raises before this
    // copy.
    std::copy_n(answer.begin(), block.Count, out);
}

void TLanRW::Reread(const TBlock &block)
{
    if (block.Call == call_) {
        Ask(block, block.Out);
        return;
    }
    // A block of an earlier call: only one that went into its item's image is still pending
    // (other calls settle before they return).
    std::uint8_t bytes[LanMaxData];
    // An earlier call's block lives on only in the item's image. The fresh bytes go there, and
    // also into the module's known copy where the item keeps one.
    Ask(block, bytes);
    std::copy_n(bytes, block.Count, block.Item->Data() + block.Address);
    if (block.Item->ModuleKnows(block.Address))
        block.Item->SetModuleBytes(block.Address, block.Count, bytes);
}

void TLanRW::ReadConfirmed(const TBlock &block)
{
    // An unchanged surplus count confirms the answer. After a change, the previous unconfirmed
    // block is reread and this one is asked again. A block that sees a new surplus answer in
    // MaxRounds asks is reported ambiguous.
    for (int round = 0;; ++round) {
        Ask(block, block.Out);
        const unsigned long now = adapter_->SurplusAnswers();
        if (now == surplusSeen_) break;
        // An answer too many since the last block's answer: that one and this one may
        // belong to other requests.
        surplusSeen_ = now;
        if (round + 1 >= MaxRounds) {
            // The flag is cleared first, so a later Settle does not reread a block whose read
            // failed.
            lastUnconfirmed_ = false;
            RaiseAmbiguous(block);
        }
        if (lastUnconfirmed_) Reread(last_);
    }
    last_ = block;
    lastUnconfirmed_ = true;
}

void TLanRW::Settle()
{
    if (!adapter_ || !lastUnconfirmed_) return;
    // Waits up to SettleMs for a surplus answer past the last one seen. Each one that arrives
    // casts doubt on the last block, so that block is reread, until MaxRounds rounds raise it as
    // ambiguous.
    for (int round = 0; adapter_->WaitSurplusAnswer(surplusSeen_, SettleMs); ++round) {
        surplusSeen_ = adapter_->SurplusAnswers();
        if (round + 1 >= MaxRounds) {
            lastUnconfirmed_ = false;
            RaiseAmbiguous(last_);
        }
        try {
            Reread(last_);
        } catch (...) {
            lastUnconfirmed_ = false;
            throw;
        }
    }
    lastUnconfirmed_ = false;
}

void TLanRW::Read(int address, int count, std::uint8_t *buffer)
{
    if (!adapter_ || !device_ || count <= 0) return;
    ++call_;
    TBlock block;
    block.Device = device_;
    block.Item = item_;
    block.Call = call_;
    // The whole range must fit the item's capacity, so address 16 with count 8 needs a capacity of
    // at least 24.
    block.InImage = item_ && item_->Capacity() >= address + count && buffer == item_->Data() + address;
    // An unconfirmed block of an earlier call that did not go into an image cannot be
    // corrected any more (its buffer may be gone).
    if (lastUnconfirmed_ && !last_.InImage) Settle();
    try {
        // Devices with a block size of 0 or 1 are read one byte per request.
        if (device_->BlockSize() <= 1) {
            // Single-byte devices: one request per byte with the address's low byte.
            block.Single = true;
            block.Count = 1;
            for (int i = 0; i < count; ++i) {
                block.Address = address + i;
                block.Out = buffer + i;
                ReadConfirmed(block);
                ++Confirmed;
            }
        } else {
            if (!item_) return;
            block.Cmd = ReadCommand(item_->MemID());
            if (block.Cmd < 0) return;
            // A block is at most the device's block size and at most LanMaxData, so 20 bytes with
            // size 8 go as 8, 8 and 4.
            const int size = std::min(device_->BlockSize(), LanMaxData);
            while (count > 0) {
                block.Count = std::min(count, size);
                block.Address = address;
                block.Out = buffer;
                ReadConfirmed(block);
                Confirmed += block.Count;
                address += block.Count;
                buffer += block.Count;
                count -= block.Count;
            }
        }
        // The caller's own buffer must be right when Read returns. A block in the image may wait,
        // because Reread can still correct it there.
        if (!block.InImage) Settle();
    } catch (...) {
        // A failed read leaves no block pending for a later call to reread.
        lastUnconfirmed_ = false;
        throw;
    }
}

void TLanRW::Write(int address, int count, const std::uint8_t *buffer)
{
    if (!adapter_ || !device_ || !item_) return;
    Settle();
    // Single-byte devices are not written.
    if (device_->BlockSize() < 2) return;
    const int cmd = WriteCommand(item_->MemID());
    if (cmd < 0 || count <= 0) return;
    // The slave module echoes count and address of each flash block it stored.
    const bool checkEcho = device_->Addr() == AddrSlave && item_->MemID() == mlFlash;
    // Each request also holds two address bytes, which is why WriteBlockSize keeps the data within
    // LanMaxData - 2.
    const int block = WriteBlockSize(*device_);
    TAdapter::TAnswer answer{};
    std::uint8_t data[LanMaxData];
    while (count > 0) {
        const int n = std::min(count, block);
        data[0] = Lo(address);
        data[1] = Hi(address);
        std::copy_n(buffer, n, data + 2);
        const TAnswerShape shape = checkEcho ? TAnswerShape::AtLeast(3) : TAnswerShape();
        if (!adapter_->Request(AddrPC, device_->Addr(), static_cast<std::uint8_t>(cmd), n + 2, data,
                               answer, TimeoutMs, BlockRule(shape)))
            RaiseNoAnswer(TBlock{device_, item_, cmd, false, address, n});
        // For the slave's flash, the answer must echo the block length and address bytes. A
        // mismatch raises ELanDev, and by then Confirmed counts only the earlier blocks.
        if (checkEcho && (answer[0] != n || answer[1] != Lo(address) || answer[2] != Hi(address)))
            throw ELanDev(QString::fromUtf16(u"%1 : %2 - ошибка при записи данных")
                              .arg(device_->Name(), item_->Name()));
        Confirmed += n;
        address += n;
        buffer += n;
        count -= n;
    }
}

int TLanRW::WriteBlockSize(const TLanDevice &device)
{
    return std::min(device.BlockSize(), LanMaxData - 2);
}

void TLanRW::Finish()
{
    // This flag becomes true only when the command left and the adapter stayed online. A device
    // with NoFinish or an offline adapter leaves it false.
    finishSent_ = false;
    if (!adapter_ || !device_ || device_->FinishCmd() == TLanDevice::NoFinish) return;
    Settle();
    if (adapter_->IsOffline()) return;
    const std::uint8_t data[1] = {device_->FinishArg()};
    adapter_->Send(AddrPC, device_->Addr(), device_->FinishCmd(), 1, data, false, false);
    finishSent_ = !adapter_->IsOffline();
}

} // namespace korvan
