#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QTableWidget;
class QPushButton;

namespace korvan {

class TLanDevices;
class TSnapshots;
struct TSnapshotMemory;

// "История записей": the snapshots taken before writes, newest first (time, module, bytes,
// and the settings whose bytes each holds, by name where the settings catalogue knows them);
// the chosen one can be written back.
class THistoryDialog : public QDialog
{
    Q_OBJECT

public:
    THistoryDialog(const TSnapshots &snapshots, const TLanDevices &catalogue,
                   QWidget *parent = nullptr);

    // The captions of the settings a snapshot's bytes hold, each place once, in catalogue
    // order.
    static QStringList SettingsIn(const std::vector<TSnapshotMemory> &memories);
    // What the write after the snapshot changed, one "Клаксон: нет → да" per setting whose
    // shown value it changed; for a snapshot without its written bytes, SettingsIn.
    static QStringList ChangedIn(const std::vector<TSnapshotMemory> &memories);

    // The snapshot the user chose to write back (empty when closed).
    const QString &Chosen() const { return chosen_; }
    QTableWidget *Table() const { return table_; }
    QPushButton *RestoreButton() const { return restore_; }

private:
    QTableWidget *table_ = nullptr;
    QPushButton *restore_ = nullptr;
    QString chosen_;
};

} // namespace korvan
