#include "simbackend.h"

#include <mutex>

#include "buslink/adapter.h"
#include "simulator.h"

namespace korvan::sim {

namespace {
std::mutex g_sharedMutex;
QString g_appliedOptions;
bool g_optionsApplied = false;

// What a description with options the simulator does not understand opens: nothing, like
// a device path that does not exist.
class TNoSimulator : public TLinkBackend
{
public:
    bool Open() override { return false; }
    void Close() override {}
    int Write(const std::uint8_t *, int) override { return -1; }
    int Read(std::uint8_t *, int, int) override { return -1; }
    bool CheckStatus() override { return false; }
};
} // namespace

TSimBackend::~TSimBackend()
{
    Close();
}

bool TSimBackend::Open()
{
    open_ = sim_.HostOpen();
    return open_;
}

void TSimBackend::Close()
{
    if (open_) sim_.HostClose();
    open_ = false;
}

int TSimBackend::Write(const std::uint8_t *data, int length)
{
    return open_ ? sim_.HostWrite(data, length) : -1;
}

int TSimBackend::Read(std::uint8_t *buffer, int capacity, int timeoutMs)
{
    return open_ ? sim_.HostRead(buffer, capacity, timeoutMs) : -1;
}

bool TSimBackend::CheckStatus()
{
    return open_ && sim_.HostStatus();
}

TSimulator &Shared()
{
    static TSimulator simulator;
    return simulator;
}

void RegisterSimBackend()
{
    RegisterLinkBackend(
        QStringLiteral("sim"), [](const std::string &description) -> std::unique_ptr<TLinkBackend> {
            const QString options = SimOptionsOfDescription(QString::fromStdString(description));
            TSimulator &simulator = Shared();
            std::lock_guard lock(g_sharedMutex);
            // Bare "sim" takes the simulator as it is; options rebuild it
            // when they differ from the ones last applied.
            if (!options.isEmpty() && (!g_optionsApplied || options != g_appliedOptions)) {
                TSimOptions parsed;
                if (!ParseSimOptions(options, parsed)) return std::make_unique<TNoSimulator>();
                simulator.Reset(parsed);
                g_appliedOptions = options;
                g_optionsApplied = true;
            }
            return std::make_unique<TSimBackend>(simulator);
        });
}

} // namespace korvan::sim
