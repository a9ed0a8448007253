#pragma once

#include <atomic>
#include <string>
#include <thread>

#include <QString>

namespace korvan::sim {

class TSimBootLoader;

// Serves a simulated boot loader on a pseudo-terminal of its own, as the loader's second
// adapter appears to the program (/dev/ttyUSB1). The loader counts as opened while the
// program holds the device; its greeting comes when Greet is called (the module was put
// into its boot loader).
class TSimBootPty
{
public:
    explicit TSimBootPty(TSimBootLoader &loader) : loader_(loader) {}
    ~TSimBootPty();
    TSimBootPty(const TSimBootPty &) = delete;
    TSimBootPty &operator=(const TSimBootPty &) = delete;

    bool Start(QString *error = nullptr);
    void Stop();
    QString SlavePath() const { return QString::fromStdString(slavePath_); }

private:
    void Loop();

    TSimBootLoader &loader_;
    int master_ = -1;
    std::string slavePath_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace korvan::sim
