// The main window's undo of writes: the newest snapshot or one from the history written back.

#include <QApplication>
#include <QMessageBox>

#include "bound/iboundcontrol.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"
#include "historydialog.h"
#include "mainwindow.h"
#include "messageboxquestions.h"

namespace korvan {

namespace {

// The settings shown on the pages whose bytes a snapshot holds.
int SettingsIn(const std::vector<TSnapshotMemory> &memories)
{
    int settings = 0;
    for (const TSnapshotMemory &m : memories) {
        for (IBoundControl *control : m.Item->Listeners()) {
            bool inside = false;
            for (const auto &[address, mask] : ControlBits(*control))
                for (const auto &[from, count] : m.Ranges)
                    inside = inside || (address >= from && address < from + count);
            if (inside) ++settings;
        }
    }
    return settings;
}

} // namespace

void TMainWindow::UndoLastWrite()
{
    if (!snapshots_) return;
    const QString last = snapshots_->Last();
    if (last.isEmpty()) {
        QMessageBox::information(this, QApplication::applicationDisplayName(),
                                 QString::fromUtf16(u"Снимков перед записью пока нет."));
        return;
    }
    RestoreSnapshot(last);
}

void TMainWindow::ShowWriteHistory()
{
    if (!snapshots_ || !devices_) return;
    THistoryDialog dialog(*snapshots_, *devices_, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Chosen().isEmpty())
        RestoreSnapshot(dialog.Chosen());
}

void TMainWindow::RestoreSnapshot(const QString &path)
{
    if (!devices_ || !snapshots_) return;
    // A damaged snapshot is reported before anything is asked or sent.
    const std::vector<TSnapshotMemory> memories = TSnapshots::Load(path, *devices_);
    int bytes = 0;
    for (const TSnapshotMemory &m : memories)
        bytes += m.Count();
    QString when;
    for (const TSnapshotInfo &info : snapshots_->List())
        if (info.Path == path) when = info.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const int settings = SettingsIn(memories);
    QString text = QString::fromUtf16(u"Записать в модуль \"%1\" его прежние значения (снимок %2): "
                                      u"%3 байт")
                       .arg(memories.front().Item->Device()->Name(), when)
                       .arg(bytes);
    if (settings > 0) text += QString::fromUtf16(u", настроек на страницах: %1").arg(settings);
    text += QStringLiteral("?");
    if (!TMessageBoxQuestions::Confirm(this, text)) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    Busy(true);
    struct TDone
    {
        TMainWindow &w;
        ~TDone()
        {
            w.Busy(false);
            QApplication::restoreOverrideCursor();
            w.RecheckWriteActions();
        }
    } done{*this};
    devices_->RestoreSnapshot(path, [this](const QString &name, int position, int total) {
        Progress(name, position, total);
    });
}

} // namespace korvan
