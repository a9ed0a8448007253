/*
 * Builds the backend for a link description. Registered factories are tried first. A factory
 * matches a description equal to its prefix, or one starting with the prefix and a colon. Without
 * a match, "sim" descriptions get a backend that is never present, paths starting with '/' open a
 * serial device, and anything else is taken as an FTDI USB description.
 */
#include <map>
#include <mutex>

#include "adapter.h"
#include "ftdibackend.h"
#include "serialbackend.h"

namespace korvan {

namespace {

// Stands for a registered backend that this program was built without.
class TAbsentBackend : public TLinkBackend
{
public:
    bool Open() override { return false; }
    void Close() override {}
    int Write(const std::uint8_t *, int) override { return -1; }
    int Read(std::uint8_t *, int, int) override { return -1; }
    bool CheckStatus() override { return false; }
};

// Guards the registry, so registration and lookup may run on different threads.
std::mutex g_registryMutex;
std::map<QString, TLinkBackendFactory> &Registry()
{
    static std::map<QString, TLinkBackendFactory> registry;
    return registry;
}

} // namespace

void RegisterLinkBackend(const QString &prefix, TLinkBackendFactory factory)
{
    std::lock_guard lock(g_registryMutex);
    Registry()[prefix] = std::move(factory);
}

std::unique_ptr<TLinkBackend> CreateLinkBackend(const QString &description)
{
    {
        std::lock_guard lock(g_registryMutex);
        for (const auto &[prefix, factory] : Registry()) {
            // The map is ordered by prefix, so the lexically first matching prefix wins. The colon
            // keeps prefix "ab" from matching "abc". The factory runs under the lock, so it must
            // not call RegisterLinkBackend or CreateLinkBackend.
            if (description == prefix || description.startsWith(prefix + QLatin1Char(':')))
                return factory(description.toStdString());
        }
    }
    // Its Open always fails, so a "sim" link never opens unless a factory is registered for it.
    if (description == QLatin1String("sim") || description.startsWith(QLatin1String("sim:")))
        return std::make_unique<TAbsentBackend>();
    if (description.startsWith(QLatin1Char('/')))
        return std::make_unique<TSerialBackend>(description.toStdString());
    return std::make_unique<TFtdiBackend>(description.toStdString());
}

} // namespace korvan
