#pragma once

#include <QDialog>
#include <QString>

class QTableWidget;
class QPushButton;

namespace korvan {

class TSnapshots;

// "История записей": the snapshots taken before writes, newest first (time, module, bytes);
// the chosen one can be written back.
class THistoryDialog : public QDialog
{
    Q_OBJECT

public:
    THistoryDialog(const TSnapshots &snapshots, QWidget *parent = nullptr);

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
