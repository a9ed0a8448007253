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
    return id <= mlFlash ? ReadCommands[id] : -1;
}

int TLanRW::WriteCommand(TMemoryLocation id)
{
    return id <= mlFlash ? WriteCommands[id] : -1;
}

void TLanRW::RaiseNoAnswer(int address) const
{
    const QString device = device_ ? device_->Name() : QString();
    const QString item = item_ ? item_->Name() : QString();
    throw ENoAnswer(
        QString::fromUtf16(u"%1 : %2 - нет ответа на запрос по адресу 0x%3")
            .arg(device, item, QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0'))),
        address);
}

void TLanRW::Read(int address, int count, std::uint8_t *buffer)
{
    if (!adapter_ || !device_ || count <= 0) return;
    TAdapter::TAnswer answer{};
    const std::uint8_t dst = device_->Addr();
    if (device_->BlockSize() <= 1) {
        // Single-byte devices: one request per byte with the address's low byte.
        for (int i = 0; i < count; ++i) {
            const std::uint8_t data[1] = {Lo(address + i)};
            if (!adapter_->Request(AddrPC, dst, SingleByteRead, 1, data, answer, TimeoutMs,
                                   BlockRule(TAnswerShape::Exactly(1))))
                RaiseNoAnswer(address + i);
            buffer[i] = answer[0];
            ++Confirmed;
        }
        return;
    }
    if (!item_) return;
    const int cmd = ReadCommand(item_->MemID());
    if (cmd < 0) return;
    const int block = std::min(device_->BlockSize(), LanMaxData);
    while (count > 0) {
        const int n = std::min(count, block);
        const std::uint8_t data[3] = {static_cast<std::uint8_t>(n), Lo(address), Hi(address)};
        // Only an answer with exactly the bytes asked for counts.
        if (!adapter_->Request(AddrPC, dst, static_cast<std::uint8_t>(cmd), 3, data, answer,
                               TimeoutMs, BlockRule(TAnswerShape::Exactly(n))))
            RaiseNoAnswer(address);
        std::copy_n(answer.begin(), n, buffer);
        Confirmed += n;
        address += n;
        buffer += n;
        count -= n;
    }
}

void TLanRW::Write(int address, int count, const std::uint8_t *buffer)
{
    if (!adapter_ || !device_ || !item_) return;
    // Single-byte devices are not written.
    if (device_->BlockSize() < 2) return;
    const int cmd = WriteCommand(item_->MemID());
    if (cmd < 0 || count <= 0) return;
    // The slave module echoes count and address of each flash block it stored.
    const bool checkEcho = device_->Addr() == AddrSlave && item_->MemID() == mlFlash;
    const int block = std::min(device_->BlockSize(), LanMaxData - 2);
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
            RaiseNoAnswer(address);
        if (checkEcho && (answer[0] != n || answer[1] != Lo(address) || answer[2] != Hi(address)))
            throw ELanDev(QString::fromUtf16(u"%1 : %2 - ошибка при записи данных")
                              .arg(device_->Name(), item_->Name()));
        Confirmed += n;
        address += n;
        buffer += n;
        count -= n;
    }
}

void TLanRW::Finish()
{
    if (!adapter_ || !device_ || device_->FinishCmd() == TLanDevice::NoFinish) return;
    const std::uint8_t data[1] = {device_->FinishArg()};
    adapter_->Send(AddrPC, device_->Addr(), device_->FinishCmd(), 1, data, false, false);
}

} // namespace korvan
