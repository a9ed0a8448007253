/*
 * Fills the message memories of modules from bus messages rather than from a channel. Each
 * subclass names the commands it takes through SetCommands, and its HandleMessage maps a message's
 * command and destination (broadcast or addressed) to image addresses. Its Refresh zeroes the
 * image, then queues polls whose answers come back later through HandleMessage. Store writes
 * bytes, marks them received and notifies, so Received can tell a real byte from the refresh's
 * zero. Setting handled keeps a message out of the bus monitor.
 */
#include "msgmemoryitem.h"

#include <algorithm>

#include "buslink/adapter.h"
#include "buslink/lanmsg.h"
#include "landevice.h"
#include "landevices.h"

namespace korvan {

// --- TMsgMemoryItem ---

void TMsgMemoryItem::SetCommands(std::initializer_list<int> commands)
{
    // Reset first, so a call replaces the set instead of adding to it; each command is taken
    // modulo 256, so -1 would set 255.
    commands_.reset();
    for (int cmd : commands)
        commands_.set(static_cast<std::size_t>(cmd & 0xFF));
}

TAdapter *TMsgMemoryItem::Adapter() const
{
    // Null when there is no device or the device has no owning list, and Poll then queues nothing.
    return device_ && device_->Owner() ? device_->Owner()->Adapter() : nullptr;
}

void TMsgMemoryItem::Refresh()
{
    for (int a = 0; a < size_; ++a)
        SetByte(a, 0);
    // Cleared after the zeroing and before the single notification, so the reloaded controls see
    // zeros that count as not received.
    received_.assign(static_cast<std::size_t>(size_), false);
    NotifyChanged();
}

void TMsgMemoryItem::Store(int address, const std::uint8_t *bytes, int count)
{
    // Sized here when it does not match, for example before the first Refresh, so Store works
    // without one; flags already set are kept.
    if (received_.size() != static_cast<std::size_t>(size_))
        received_.resize(static_cast<std::size_t>(size_), false);
    for (int i = 0; i < count; ++i) {
        SetByte(address + i, bytes[i]);
        received_[static_cast<std::size_t>(address + i)] = true;
    }
    NotifyChanged();
}

bool TMsgMemoryItem::Received(const TBaseDeviceMemoryItem *memory, int address)
{
    const auto *messages = dynamic_cast<const TMsgMemoryItem *>(memory);
    // A null memory or one of another kind fails the cast and counts as received.
    return !messages || messages->Received(address);
}

void TMsgMemoryItem::Poll(std::uint8_t cmd)
{
    // The request goes from AddrPC to the item's own device address.
    if (TAdapter *adapter = Adapter(); adapter && device_)
        adapter->EnqueueRequest(AddrPC, device_->Addr(), cmd);
}

void TMsgMemoryItem::Poll(std::uint8_t cmd, std::uint8_t data)
{
    if (TAdapter *adapter = Adapter(); adapter && device_)
        adapter->Enqueue(AddrPC, device_->Addr(), cmd, 1, &data, true, false);
}

// --- TMainMMI ---

TMainMMI::TMainMMI(TLanDevice *device) : TMsgMemoryItem(device)
{
    SetCommands({0, 3, 7, 48, 49, 53, 55, 56, 117});
}

void TMainMMI::HandleMessage(const TLanMsg &msg, bool &handled)
{
    const auto &d = msg.Data;
    if (msg.Dst == AddrBroadcast) {
        switch (msg.Cmd) {
        case 3:
            // The main unit announces its 128 state flags one at a time.
            StoreByte(d[0] & 0x7F, (d[0] & 0x80) != 0 ? 1 : 0);
            // Broadcasts 3 and 7 are stored but left unhandled, so they still show in the monitor;
            // 55 and 56 are hidden.
            break;
        case 7:
            StoreByte(129, d[0]);
            break;
        case 55:
            StoreByte(144, d[0]);
            handled = true;
            break;
        case 56:
            StoreByte(145, d[0]);
            handled = true;
            break;
        default:
            break;
        }
        return;
    }
    switch (msg.Cmd) {
    case 0:
        // Only destinations from AddrShock to AddrMicrowave2 are stored, at 135 plus the offset:
        // AddrShock itself lands on 135. The message stays visible.
        if (msg.Dst >= AddrShock && msg.Dst <= AddrMicrowave2)
            StoreByte(135 + (msg.Dst - AddrShock), d[0]);
        break;
    case 48:
        Store(130, d.data(), 5);
        handled = true;
        break;
    case 53:
        Store(140, d.data(), 4);
        StoreByte(146, d[4]);
        handled = true;
        break;
    case 117:
        StoreByte(138, d[0]);
        // Bytes 139..144, which overlaps the bytes that answers 53 and broadcast 55 write.
        Store(139, d.data() + 1, 6);
        handled = true;
        break;
    default:
        break;
    }
}

void TMainMMI::Refresh()
{
    TMsgMemoryItem::Refresh();
    // The answers arrive later as messages; SetValid comes at once, so the controls show zeros
    // until then.
    Poll(48);
    Poll(117, 1);
    SetValid(true);
}

// --- TGSMMMI ---

TGSMMMI::TGSMMMI(TLanDevice *device) : TMsgMemoryItem(device)
{
    SetCommands({3, 40, 43, 44, 48, 64, 65, 66, 67});
}

void TGSMMMI::HandleMessage(const TLanMsg &msg, bool &handled)
{
    const auto &d = msg.Data;
    // The status message is taken whatever its destination, and is always handled: the item logs
    // it itself only when bit 7 changes. Because lastStatus_ starts at 0xFF, a first status with
    // bit 7 clear is logged and one with bit 7 set is not.
    if (msg.Cmd == 3) {
        Store(57, d.data(), 2);
        // Only a change of the status bit 7 is worth a line in the monitor.
        if ((d[0] & 0x80) != (lastStatus_ & 0x80)) {
            TAdapter *adapter = Adapter();
            if (adapter && adapter->Logger()) adapter->Logger()->AddMessage(msg);
        }
        lastStatus_ = d[0];
        handled = true;
        return;
    }
    // Other broadcasts are neither stored nor handled.
    if (msg.Dst == AddrBroadcast) return;
    switch (msg.Cmd) {
    case 40:
        Store(19, d.data(), 6);
        break;
    case 43: {
        // Bytes 4..17 are preset to 255 through SetByte, which marks nothing received; a shorter
        // message leaves the rest at 255. With DataLen 5, bytes 4..8 come from the message and
        // 9..17 stay 255.
        for (int a = 4; a <= 17; ++a)
            SetByte(a, 255);
        Store(4, d.data(), std::min<int>(msg.DataLen, LanMaxData));
        break;
    }
    case 44:
        Store(49, d.data(), 7);
        break;
    case 48:
        Store(2, d.data(), 2);
        break;
    case 64:
    case 65:
    case 66:
    case 67:
        // Four-byte blocks from 33 on: command 66 fills 41..44.
        Store(33 + 4 * (msg.Cmd - 64), d.data(), 4);
        break;
    default:
        // Unknown commands return unhandled; every case that breaks reaches handled.
        return;
    }
    handled = true;
}

void TGSMMMI::Refresh()
{
    TMsgMemoryItem::Refresh();
    for (std::uint8_t cmd : {48, 3, 64, 65, 66, 67})
        Poll(cmd);
    SetValid(true);
}

// --- TSlaveMMI (also the TS module) ---

TSlaveMMI::TSlaveMMI(TLanDevice *device) : TMsgMemoryItem(device)
{
    SetCommands({3, 4, 48, 49});
}

void TSlaveMMI::HandleMessage(const TLanMsg &msg, bool &handled)
{
    const auto &d = msg.Data;
    const bool broadcast = msg.Dst == AddrBroadcast;
    // Command 3 is stored whether it is broadcast or addressed; anything unmatched returns without
    // handled.
    if (msg.Cmd == 3)
        StoreByte(2, d[0]);
    else if (!broadcast && msg.Cmd == 48)
        Store(0, d.data(), 2);
    else if (broadcast && msg.Cmd == 4)
        StoreByte(3, d[0]);
    else
        return;
    handled = true;
}

void TSlaveMMI::Refresh()
{
    TMsgMemoryItem::Refresh();
    Poll(48);
    Poll(3);
    SetValid(true);
}

// --- TValidatorMMI ---

TValidatorMMI::TValidatorMMI(TLanDevice *device) : TMsgMemoryItem(device)
{
    SetCommands({3, 4, 48, 49, 114});
}

void TValidatorMMI::HandleMessage(const TLanMsg &msg, bool &handled)
{
    const auto &d = msg.Data;
    const bool broadcast = msg.Dst == AddrBroadcast;
    // The addressed status answer carries four bytes (2..5) and the broadcast only three (2..4),
    // so byte 5 is written by both this answer and broadcast 4.
    if (!broadcast && msg.Cmd == 3)
        Store(2, d.data(), 4);
    else if (!broadcast && msg.Cmd == 48)
        Store(0, d.data(), 2);
    else if (broadcast && msg.Cmd == 3)
        Store(2, d.data(), 3);
    else if (broadcast && msg.Cmd == 4) {
        // Counted first: storing reloads the controls, which look at the count.
        ++codeReports_;
        StoreByte(5, d[0]);
    } else if (broadcast && msg.Cmd == 114) {
        // Counted before storing, for the same reason as the code reports.
        ++channelReports_;
        StoreByte(6, d[0]);
    } else
        return;
    handled = true;
}

void TValidatorMMI::Refresh()
{
    TMsgMemoryItem::Refresh();
    Poll(48);
    Poll(3);
    SetValid(true);
}

// --- TShockMMI ---

TShockMMI::TShockMMI(TLanDevice *device) : TMsgMemoryItem(device)
{
    SetCommands({0, 3, 48, 49});
}

void TShockMMI::HandleMessage(const TLanMsg &msg, bool &handled)
{
    const auto &d = msg.Data;
    if (msg.Dst == AddrBroadcast) {
        // A broadcast status is stored but not handled; other broadcasts are dropped.
        if (msg.Cmd == 3) StoreByte(2, d[0]);
        return;
    }
    switch (msg.Cmd) {
    case 0:
        StoreByte(3, d[0]);
        // The sensor's level reports to the main unit stay visible in the monitor.
        handled = msg.Dst == AddrPC;
        break;
    case 3:
        StoreByte(2, d[0]);
        handled = true;
        break;
    case 48:
        Store(0, d.data(), 2);
        handled = true;
        break;
    case 49:
        StoreByte(1, d[0]);
        handled = true;
        break;
    default:
        break;
    }
}

void TShockMMI::Refresh()
{
    TMsgMemoryItem::Refresh();
    // Polls are queued in this order, and their answers arrive through HandleMessage.
    for (std::uint8_t cmd : {48, 49, 3, 0})
        Poll(cmd);
    SetValid(true);
}

} // namespace korvan
