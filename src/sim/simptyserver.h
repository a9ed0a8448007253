#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <QString>

namespace korvan::sim {

class TSimulator;

// Serves a simulator on a pseudo-terminal: the program opens the slave device as it would
// open /dev/ttyUSB0. Whether the program has the device open decides whether the adapter
// has a host. When the simulator's adapter vanishes, the pseudo-terminal is closed (the
// program sees the device hang up); when it returns, a new one is opened and, with a link
// path, the symlink is moved to it.
class TSimPtyServer
{
public:
    explicit TSimPtyServer(TSimulator &simulator, QString linkPath = {});
    ~TSimPtyServer();
    TSimPtyServer(const TSimPtyServer &) = delete;
    TSimPtyServer &operator=(const TSimPtyServer &) = delete;

    // Opens the pseudo-terminal and starts serving; false with a message on failure.
    bool Start(QString *error = nullptr);
    void Stop();

    // The path the program opens: the link path when given, else the slave device.
    QString DevicePath() const;
    QString SlavePath() const;
    // Called on the server's thread whenever a new pseudo-terminal replaces a vanished one.
    void SetOnReopened(std::function<void(const QString &)> callback);

private:
    bool OpenPty(QString *error);
    void ClosePty();
    void ReadLoop();
    void WriteLoop();

    TSimulator &sim_;
    QString linkPath_;
    mutable std::mutex mutex_;
    int master_ = -1;
    std::string slavePath_;
    std::function<void(const QString &)> onReopened_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::thread writer_;
};

} // namespace korvan::sim
