#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTimer>

#include "recovery.h"

namespace korvan {

class TLanDevices;

// Keeps the recovery file in step with the pending changes: a change schedules a store within
// DelayMs; the contents are worked out on the caller's thread (they come from the memories)
// and written on a thread of the keeper's own, so a slow disk never holds up the window.
// Memories whose bytes cannot be read back at the moment (the adapter is gone) are held: they
// stay in the file and are brought back with Apply once their modules answer again.
class TRecoveryKeeper
{
public:
    static constexpr int DelayMs = 300;

    TRecoveryKeeper(TLanDevices &devices, QString path);
    ~TRecoveryKeeper();
    TRecoveryKeeper(const TRecoveryKeeper &) = delete;
    TRecoveryKeeper &operator=(const TRecoveryKeeper &) = delete;

    const QString &Path() const { return path_; }
    // The keeper of a file's edits (true) or of the modules' changes: the memories' pending
    // bytes count only while the device list stands for a file (TLanDevices::FromFile) or,
    // for the modules' keeper, while it does not; held changes always do.
    bool ForFile = false;
    // Told on the keeper's owner thread when the file cannot be written.
    std::function<void(const QString &reason)> OnFailure;

    // Something changed: the file follows within DelayMs.
    void Schedule();
    // Works out the contents now and hands them to the writer.
    void StoreNow();
    // Nothing pending is wanted any more (the user discarded the changes): the file goes.
    void Discard();
    // Waits until the writer has written what it was given.
    void Flush();

    // Keeps the pending changes of the memories as they are now, to survive the memories
    // being marked unread (the link is gone).
    void Hold();
    // Takes memories over as held (from the file of an earlier run).
    void Hold(std::vector<TSnapshotMemory> pending);
    const std::vector<TSnapshotMemory> &Held() const { return held_; }
    // The held changes are given up on purpose; the file follows.
    void DropHeld();
    // Brings the held changes back as pending changes of their memories where the modules
    // can be read; those that cannot stay held. Returns what could not be brought back.
    QStringList Apply();
    // The held changes and the memories' own pending changes, one entry a memory.
    std::vector<TSnapshotMemory> Pending() const;

    // How many times contents went to the writer (for tests and the benchmark).
    int Stores() const { return stores_; }

private:
    bool Counts() const;
    void Post(QByteArray contents);
    void Run();

    TLanDevices &devices_;
    QString path_;
    QTimer timer_;
    std::vector<TSnapshotMemory> held_;
    std::optional<QByteArray> lastPosted_;
    int stores_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<QByteArray> next_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;
};

} // namespace korvan
