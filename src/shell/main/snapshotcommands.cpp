// The main window's undo of writes: the newest snapshot or one from the history written back.

#include <QApplication>
#include <QMessageBox>

#include "catalogue/settingchanges.h"
#include "common/plural.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/snapshots.h"
#include "historydialog.h"
#include "mainwindow.h"
#include "messageboxquestions.h"

namespace korvan {

namespace {

// How many changed settings a question lists before "и ещё N".
constexpr int ListedChanges = 15;

// What writing the snapshot back would change, setting by setting, from what the module
// holds as far as the window knows; the settings it holds where the module's memory is not
// read yet.
QString RestoreChanges(const std::vector<TSnapshotMemory> &memories)
{
    std::vector<TSettingChange> changes;
    bool unread = false;
    int differing = 0;
    for (const TSnapshotMemory &m : memories) {
        if (!m.Item->IsValid()) {
            unread = true;
            continue;
        }
        const std::vector<TSettingChange> some = WriteChanges(*m.Item, m.Ranges, m.Bytes);
        changes.insert(changes.end(), some.begin(), some.end());
        for (const auto &[address, count] : m.Ranges)
            for (int a = address; a < address + count; ++a)
                if ((m.Item->ModuleKnows(a) ? m.Item->ModuleByte(a) : m.Item->Image()[std::size_t(a)]) !=
                    m.Bytes[std::size_t(a)])
                    ++differing;
    }
    QString text;
    if (!changes.empty())
        text = QString::fromUtf16(u"Изменится:\n  ") +
               ChangeLines(changes, ListedChanges, true).join(QStringLiteral("\n  "));
    else if (differing > 0)
        text = QString::fromUtf16(u"Настройки на страницах не изменятся (другие изменённые "
                                  u"байты: %1).")
                   .arg(differing);
    else if (!unread)
        text = QString::fromUtf16(u"Ничего не изменится: модуль уже хранит эти значения.");
    if (unread) {
        const QStringList held = THistoryDialog::SettingsIn(memories);
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += QString::fromUtf16(u"Память модуля ещё не прочитана; снимок содержит: %1")
                    .arg(held.isEmpty() ? QString::fromUtf16(u"—")
                                        : held.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace

void TMainWindow::UndoLastWrite()
{
    EnsurePages();
    // While a file is edited, the last write is the file's last save.
    if (EditedFile()) {
        UndoFileSave();
        return;
    }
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
    EnsurePages();
    if (!snapshots_ || !devices_) return;
    THistoryDialog dialog(*snapshots_, *devices_, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Chosen().isEmpty())
        RestoreSnapshot(dialog.Chosen());
}

void TMainWindow::RestoreSnapshot(const QString &path)
{
    EnsurePages();
    if (!devices_ || !snapshots_) return;
    // A damaged snapshot is reported before anything is asked or sent.
    const std::vector<TSnapshotMemory> memories = TSnapshots::Load(path, *devices_);
    int bytes = 0;
    for (const TSnapshotMemory &m : memories)
        bytes += m.Count();
    QString when;
    for (const TSnapshotInfo &info : snapshots_->List())
        if (info.Path == path) when = info.Time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    QString text = QString::fromUtf16(u"Записать в модуль \"%1\" его прежние значения (снимок %2, "
                                      u"%3)?")
                       .arg(memories.front().Item->Device()->Name(), when,
                            CountText(bytes, u"байт", u"байта", u"байт"));
    text += QStringLiteral("\n\n") + RestoreChanges(memories);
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
    devices_->RestoreSnapshot(path, ProgressHandler());
}

} // namespace korvan
