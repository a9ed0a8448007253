// The main window's compare view of a configuration file.

#include "mainwindow.h"

#include <QAction>
#include <QFileInfo>

#include "filedialogs.h"
#include "shell/compare/compareform.h"
#include "shell/frame/pagehost.h"

namespace korvan {

// Asks for a settings file to compare with; an empty name from AskFileName ends the command with
// nothing opened and LastDir unchanged.
void TMainWindow::CompareFileCommand()
{
    const QString fileName = AskFileName(
        this, {.Caption = QString::fromUtf16(u"Сравнить с файлом настроек"),
               .Folder = options_.LastDir,
               .Filter = QString::fromUtf16(u"Файлы настроек (*.ini);;Все файлы (*.*)")});
    if (fileName.isEmpty()) return;
    CompareWithFile(fileName);
}

void TMainWindow::CompareWithFile(const QString &fileName)
{
    EnsurePages();
    if (!devices_ || !central_) return;
    // The form is built once and reused by later comparisons, so its read callback and GoTo
    // connection are set up only here.
    if (!compare_) {
        compare_ = new TCompareForm(*central_, *devices_, this);
        compare_->ReadMemory = [this](int address, TMemoryLocation mem) {
            ReadForPage(address, mem);
        };
        connect(compare_, &TCompareForm::GoTo, this,
                [this](const QString &page, const QString &component) {
                    ShowPage(Action(QLatin1Char('a') + page), true, -1);
                    TCompareForm::FocusSetting(FindPage(page), component);
                });
    }
    compare_->Open(fileName);
    // LastDir is taken from the compared file only after Open returns, so the next file dialog
    // starts in that folder.
    options_.LastDir = QFileInfo(fileName).absolutePath();
    compare_->show();
    compare_->raise();
    compare_->activateWindow();
}

} // namespace korvan
