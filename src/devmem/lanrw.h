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
class TLanRW : public TRW
{
public:
    static constexpr int TimeoutMs = 250;
    static constexpr int Tries = 3;

    explicit TLanRW(TAdapter *adapter = nullptr);

    void SetAdapter(TAdapter *adapter) { adapter_ = adapter; }
    TAdapter *Adapter() const { return adapter_; }

    bool HasDevice(TLanDevice *) override { return true; }
    void Read(int address, int count, std::uint8_t *buffer) override;
    void Write(int address, int count, const std::uint8_t *buffer) override;
    // Sends the device's finish command, if it has one.
    void Finish() override;

    static int ReadCommand(TMemoryLocation id);
    static int WriteCommand(TMemoryLocation id);

private:
    [[noreturn]] void RaiseNoAnswer(int address) const;

    TAdapter *adapter_;
};

} // namespace korvan
