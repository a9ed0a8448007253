/*
 * Keeps the recovery file current without blocking the caller. Changes call Schedule, whose
 * single-shot timer gathers a burst into one StoreNow after DelayMs. StoreNow encodes the held
 * snapshots merged with the live pending changes and posts the contents. Post hands them under the
 * mutex to a writer thread that writes only the newest contents. Write failures are queued back to
 * the timer's thread. Held snapshots stay until Apply restores them or DropHeld discards them.
 */
#include "recoverykeeper.h"

#include <algorithm>

#include "devicememoryitem.h"
#include "landevices.h"

namespace korvan {

namespace {

// Puts memories into list, replacing the entry of the same memory.
void Merge(std::vector<TSnapshotMemory> &list, std::vector<TSnapshotMemory> memories)
{
    for (TSnapshotMemory &m : memories) {
        // Entries are matched by item pointer, so an incoming entry replaces an older entry of the
        // same memory.
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const TSnapshotMemory &o) { return o.Item == m.Item; });
        if (same != list.end())
            *same = std::move(m);
        else
            list.push_back(std::move(m));
    }
}

} // namespace

TRecoveryKeeper::TRecoveryKeeper(TLanDevices &devices, QString path)
    : devices_(devices), path_(std::move(path))
{
    timer_.setSingleShot(true);
    timer_.setInterval(DelayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { StoreNow(); });
    // Started last, once the timer and members are set up.
    writer_ = std::thread([this] { Run(); });
}

TRecoveryKeeper::~TRecoveryKeeper()
{
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the mutex so Run cannot miss it between its check and its wait;
        // join then waits for the write in progress and any queued contents.
        stop_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void TRecoveryKeeper::Schedule()
{
    // A running timer is not restarted, so the delay counts from the first change of a burst.
    if (!timer_.isActive()) timer_.start();
}

bool TRecoveryKeeper::Counts() const
{
    return devices_.FromFile() == ForFile;
}

std::vector<TSnapshotMemory> TRecoveryKeeper::Pending() const
{
    std::vector<TSnapshotMemory> pending = held_;
    // Live entries replace held entries of the same item.
    if (Counts()) Merge(pending, TRecovery::Pending(devices_));
    return pending;
}

void TRecoveryKeeper::StoreNow()
{
    timer_.stop();
    Post(TRecovery::Encode(Pending()));
}

void TRecoveryKeeper::Discard()
{
    timer_.stop();
    held_.clear();
    Post(QByteArray());
}

void TRecoveryKeeper::Post(QByteArray contents)
{
    // The same contents again change nothing on disk.
    if (lastPosted_ && *lastPosted_ == contents) return;
    // Compared on the caller's thread, so a Discard after a Discard touches nothing.
    lastPosted_ = contents;
    ++stores_;
    {
        std::lock_guard lock(mutex_);
        // Overwrites contents the writer has not taken yet.
        next_ = std::move(contents);
    }
    wake_.notify_all();
}

void TRecoveryKeeper::Flush()
{
    std::unique_lock lock(mutex_);
    // Blocks until nothing is queued and no write is running.
    idle_.wait(lock, [this] { return !next_ && !writing_; });
}

void TRecoveryKeeper::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || next_; });
        // Only a stop with nothing queued ends the loop here.
        if (!next_) return;
        // Only the newest contents matter: what came in meanwhile replaced the older.
        const QByteArray contents = std::move(*next_);
        next_.reset();
        writing_ = true;
        // The lock is released during the disk write so Post is not held up.
        lock.unlock();
        const QString failure = TRecovery::Store(path_, contents);
        if (!failure.isEmpty()) {
            QMetaObject::invokeMethod(
                &timer_,
                [this, failure] {
                    // The same contents are tried again at the next change.
                    lastPosted_.reset();
                    if (OnFailure) OnFailure(failure);
                },
                Qt::QueuedConnection);
        }
        lock.lock();
        writing_ = false;
        idle_.notify_all();
        // After a stop the loop keeps going while contents are still queued.
        if (stop_ && !next_) return;
    }
}

void TRecoveryKeeper::Hold()
{
    if (Counts()) Merge(held_, TRecovery::Pending(devices_));
}

void TRecoveryKeeper::Hold(std::vector<TSnapshotMemory> pending)
{
    Merge(held_, std::move(pending));
}

void TRecoveryKeeper::DropHeld()
{
    held_.clear();
    // The file is rewritten without the held entries.
    StoreNow();
}

QStringList TRecoveryKeeper::Apply()
{
    QStringList failures;
    std::vector<TSnapshotMemory> kept;
    for (TSnapshotMemory &m : held_) {
        // Each snapshot is restored on its own, so only the failures stay held; the others become
        // pending changes of their items, which the live Pending picks up again.
        const QStringList failed = TRecovery::Restore(devices_, {m});
        if (failed.isEmpty()) continue;
        failures << failed;
        kept.push_back(std::move(m));
    }
    held_ = std::move(kept);
    Schedule();
    return failures;
}

} // namespace korvan
