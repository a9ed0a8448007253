#pragma once

#include <memory>
#include <string>

#include "buslink/linkbackend.h"

namespace korvan::sim {

class TSimulator;

// The link backend of the adapter description "sim[:options]": the program's end of the
// adapter link of a simulator in this process.
class TSimBackend : public TLinkBackend
{
public:
    explicit TSimBackend(TSimulator &simulator) : sim_(simulator) {}
    ~TSimBackend() override;

    bool Open() override;
    void Close() override;
    int Write(const std::uint8_t *data, int length) override;
    int Read(std::uint8_t *buffer, int capacity, int timeoutMs) override;
    bool CheckStatus() override;

private:
    TSimulator &sim_;
    bool open_ = false;
};

// Registers the "sim" prefix with the adapter's backend choice. Apps and tests call it once
// at start.
void RegisterSimBackend();

// The simulator every "sim" backend of this process talks to; it lives until the process
// ends, so its memories outlive reconnections. Bare "sim" uses it as it is; the options
// after "sim:" rebuild it (factory memories) when they differ from the options last given
// that way. Options it does not understand make the backend fail to open.
TSimulator &Shared();

} // namespace korvan::sim
