#pragma once

#include <bitset>
#include <initializer_list>
#include <vector>

#include "devicememoryitem.h"

namespace korvan {

class TAdapter;
class TLanMsg;

// A message memory: a small image filled from the messages a module sends (status
// broadcasts, answers to polls). Never read, written or saved through a channel.
class TMsgMemoryItem : public TAutoUpdateMemory
{
public:
    using TCommandSet = std::bitset<256>;

    using TAutoUpdateMemory::TAutoUpdateMemory;

    void Update(TRW *) override {}

    // Stores what the message carries; handled keeps it out of the bus monitor.
    virtual void HandleMessage(const TLanMsg &msg, bool &handled) = 0;
    // Zeroes the image, reloads the controls, queues the polls and makes the item valid.
    virtual void Refresh();

    void SetCommands(std::initializer_list<int> commands);
    const TCommandSet &Commands() const { return commands_; }
    bool Accepts(int cmd) const
    {
        return cmd >= 0 && cmd < 256 && commands_.test(static_cast<std::size_t>(cmd));
    }
    // The adapter of the device list's bus channel, or nullptr.
    TAdapter *Adapter() const;
    // Whether the byte came in a message of the module's since the last Refresh. A control
    // is reloaded whole when any of its bytes comes, so a byte it loads outside the clearing
    // may still be the refresh's zero.
    bool Received(int address) const
    {
        return address >= 0 && address < int(received_.size()) &&
               received_[static_cast<std::size_t>(address)];
    }
    // The same for a control's byte: true for a memory that is no message memory.
    static bool Received(const TBaseDeviceMemoryItem *memory, int address);

protected:
    // Stores bytes from address on and reloads the controls that show them.
    void Store(int address, const std::uint8_t *bytes, int count);
    void StoreByte(int address, std::uint8_t value) { Store(address, &value, 1); }
    // Queues a request to the item's own device.
    void Poll(std::uint8_t cmd);
    void Poll(std::uint8_t cmd, std::uint8_t data);

private:
    TCommandSet commands_;
    std::vector<bool> received_;
};

// The main unit (2): 128 state flags, mode, versions, sensor levels, clock.
class TMainMMI : public TMsgMemoryItem
{
public:
    explicit TMainMMI(TLanDevice *device = nullptr);
    void HandleMessage(const TLanMsg &msg, bool &handled) override;
    void Refresh() override;
};

// The GSM module (3).
class TGSMMMI : public TMsgMemoryItem
{
public:
    explicit TGSMMMI(TLanDevice *device = nullptr);
    void HandleMessage(const TLanMsg &msg, bool &handled) override;
    void Refresh() override;

private:
    // The status byte of the last status message: only a change of its bit 7 is logged.
    std::uint8_t lastStatus_ = 0xFF;
};

// The slave module (4) and, with the same rules, the TS module (5).
class TSlaveMMI : public TMsgMemoryItem
{
public:
    explicit TSlaveMMI(TLanDevice *device = nullptr);
    void HandleMessage(const TLanMsg &msg, bool &handled) override;
    void Refresh() override;
};

class TTSMMI : public TSlaveMMI
{
public:
    using TSlaveMMI::TSlaveMMI;
};

// The validator (14).
class TValidatorMMI : public TMsgMemoryItem
{
public:
    explicit TValidatorMMI(TLanDevice *device = nullptr);
    void HandleMessage(const TLanMsg &msg, bool &handled) override;
    void Refresh() override;

    // The learning reports received so far (broadcasts 4 and 114). Byte 5 is also written by
    // the status answer and both bytes are zeroed by Refresh; a page that waits for the end of
    // a learning run compares these counts to tell a report from the other writes.
    int CodeLearnReports() const { return codeReports_; }
    int ChannelLearnReports() const { return channelReports_; }

private:
    int codeReports_ = 0;
    int channelReports_ = 0;
};

// The shock, microwave and tilt sensors (20..23).
class TShockMMI : public TMsgMemoryItem
{
public:
    explicit TShockMMI(TLanDevice *device = nullptr);
    void HandleMessage(const TLanMsg &msg, bool &handled) override;
    void Refresh() override;
};

} // namespace korvan
