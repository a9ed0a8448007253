#pragma once

#include "rw.h"

namespace korvan {

class TAdapter;

// The bus channel: block reads and writes to the selected device with 16-bit little-endian
// addresses, one request per block, 250 ms per answer.
//
// A block is tried three times; one that gets no whole answer (a read answer must carry
// exactly the bytes asked for) stops the transfer with ENoAnswer (naming device, memory and
// the block's address); the request has already logged "%s не отвечает на запрос".
//
// A read answer carries no address, so a surplus answer (a module repeating its previous
// answer, a duplicate, an answer after the time-out) would shift the bytes by a block. The
// link counts answers it did not take; when one turns up between two block answers, both
// blocks are read again. The last block of a series is confirmed by the next request, or by
// Settle, which waits a moment for a straggler.
class TLanRW : public TRW
{
public:
    static constexpr int TimeoutMs = 250;
    static constexpr int Tries = 3;
    // How long Settle listens for a surplus answer after the last block.
    static constexpr int SettleMs = 10;
    // Rounds of re-reading before the answers are given up as ambiguous.
    static constexpr int MaxRounds = 5;

    explicit TLanRW(TAdapter *adapter = nullptr);

    void SetAdapter(TAdapter *adapter) { adapter_ = adapter; }
    TAdapter *Adapter() const { return adapter_; }

    bool HasDevice(TLanDevice *) override { return true; }
    void Read(int address, int count, std::uint8_t *buffer) override;
    void Write(int address, int count, const std::uint8_t *buffer) override;
    // Sends the device's finish command, if it has one.
    void Finish() override;
    // The last Finish put the command on the link (false when the device has none or the
    // link is gone).
    bool FinishSent() const { return finishSent_; }
    // Bytes of one write block to the device.
    static int WriteBlockSize(const TLanDevice &device);
    void Settle() override;

    static int ReadCommand(TMemoryLocation id);
    static int WriteCommand(TMemoryLocation id);

private:
    // One block read and where its bytes went.
    struct TBlock
    {
        TLanDevice *Device = nullptr;
        TDeviceMemoryItem *Item = nullptr;
        int Cmd = 0;
        bool Single = false;
        int Address = 0;
        int Count = 0;
        std::uint8_t *Out = nullptr; // valid during the Read call that read it
        bool InImage = false;        // Out lies in the item's own image
        int Call = 0;
    };

    [[noreturn]] void RaiseNoAnswer(const TBlock &block) const;
    [[noreturn]] void RaiseAmbiguous(const TBlock &block) const;
    void Ask(const TBlock &block, std::uint8_t *out);
    void ReadConfirmed(const TBlock &block);
    void Reread(const TBlock &block);

    TAdapter *adapter_;
    TBlock last_;
    bool lastUnconfirmed_ = false;
    unsigned long surplusSeen_ = 0;
    int call_ = 0;
    bool finishSent_ = false;
};

} // namespace korvan
