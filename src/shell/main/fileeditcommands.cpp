// The main window's editing of a configuration file without the car: open, new, save, save
// as, leaving the file, and writing it to the system.

#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "buslink/adapter.h"
#include "busyscope.h"
#include "catalogue/catalogue.h"
#include "catalogue/settingstore.h"
#include "common/safefile.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/fileedit.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/recovery.h"
#include "devmem/recoverykeeper.h"
#include "exceptionhandler.h"
#include "filedialogs.h"
#include "messageboxquestions.h"
#include "newconfigdialog.h"
#include "shell/compare/compareform.h"
#include "shell/frame/pagehost.h"

namespace korvan {

namespace {

// The question asked before values changed for the modules but not written are dropped.
// LeaveCurrentValues asks it only when DataLostNotification is set.
const char16_t *const LoseModuleChangesQuestion =
    u"Изменения настроек не записаны в модули и будут потеряны.\nОткрыть файл?";

} // namespace

// Empty when no file is edited, which FileModeChanged turns into the program title. An untitled
// configuration gets a fixed caption; otherwise only the file name is kept, so for "cfg/car.ini"
// it is "car.ini".
QString TMainWindow::EditedFileName() const
{
    if (!fileEdit_) return {};
    if (fileEdit_->Untitled()) return QString::fromUtf16(u"Новая конфигурация");
    return QFileInfo(fileEdit_->Path()).fileName();
}

// A cancelled dialog gives an empty name, and then nothing changes.
void TMainWindow::OpenForEditingCommand()
{
    const QString fileName = AskConfigFile(QString::fromUtf16(u"Открыть файл настроек для правки"));
    if (fileName.isEmpty()) return;
    OpenForEditing(fileName);
}

// Decides whether the values now on the pages may be replaced; true lets the caller go on. With a
// file open the decision is CloseEditedFile's, which may ask to save. Otherwise unwritten module
// changes are confirmed away, or silently dropped when the notification option is off.
bool TMainWindow::LeaveCurrentValues()
{
    if (fileEdit_) return CloseEditedFile();
    if (!HasUnsavedChanges()) return true;
    if (options_.DataLostNotification &&
        !AskDataLoss(QString::fromUtf16(LoseModuleChangesQuestion)))
        return false;
    // The user gave the module changes up: they do not come back from the recovery file.
    if (recovery_) {
        recovery_->DropHeld();
        recovery_->Discard();
    }
    return true;
}

// Replaces the current values with a file's; false when there are no devices or the user keeps the
// current values. The pages are ensured first so that FileModeChanged can redraw them. Problems
// met while reading do not stop the opening: they are listed to the user after the window has
// switched to file mode.
bool TMainWindow::OpenForEditing(const QString &fileName)
{
    if (!devices_) return false;
    EnsurePages();
    if (!LeaveCurrentValues()) return false;
    {
        TBusyScope busy(*this);
        fileEdit_ = std::make_unique<TFileEdit>(*devices_, fileName);
    }
    // The next file dialog starts in this folder.
    options_.LastDir = QFileInfo(fileName).absolutePath();
    FileModeChanged();
    if (!fileEdit_->Problems().isEmpty())
        questions_->Inform(
            QString::fromUtf16(u"Файл \"%1\" прочитан не полностью:\r\n").arg(fileName) +
            fileEdit_->Problems().join(QStringLiteral("\r\n")));
    return true;
}

// Starts an untitled configuration from the factory images of the chosen modules and board.
// newModules_ and newBoard_ keep the choice so that FollowFileRecovery can write it as the source
// line, and a later run can make the same configuration again.
bool TMainWindow::NewConfiguration(const std::vector<std::uint8_t> &modules, std::uint8_t board)
{
    if (!devices_) return false;
    EnsurePages();
    if (!LeaveCurrentValues()) return false;
    TFileEdit::TImages images;
    // Only the image bytes are kept, under the same pair of key values.
    for (const auto &[key, image] : FactoryImages(modules, board))
        images[{key.first, key.second}] = image.Bytes;
    newModules_ = modules;
    newBoard_ = board;
    fileEdit_ = std::make_unique<TFileEdit>(*devices_, images);
    FileModeChanged();
    return true;
}

// The dialog offers only the catalogue's modules that devices_ knows by address, each with its
// device name. Without devices_ the list is empty, yet the dialog still opens.
void TMainWindow::NewConfigurationCommand()
{
    std::vector<std::pair<std::uint8_t, QString>> modules;
    for (std::uint8_t address : TCatalogue::Program().Modules())
        if (TLanDevice *device = devices_ ? devices_->DeviceByAddr(address) : nullptr)
            modules.emplace_back(address, device->Name());
    TNewConfigDialog dialog(modules, this);
    if (dialog.exec() != QDialog::Accepted) return;
    NewConfiguration(dialog.Modules(), dialog.Board());
}

// An untitled configuration needs a name from AskSaveName. When AskSaveName is unset or the name
// is cancelled, nothing is written and the result is false.
bool TMainWindow::SaveEditedFile()
{
    if (!fileEdit_) return false;
    if (fileEdit_->Untitled()) {
        const QString fileName = AskSaveName ? AskSaveName() : QString();
        if (fileName.isEmpty()) return false;
        return SaveEditedFileAs(fileName);
    }
    return SaveEditedFileAs(fileEdit_->Path());
}

// saved is set only after Save returns, so a failure caught by Guarded leaves the folder, status
// and title untouched. After a save, FileModeChanged also rewrites the recovery source line for
// the new path.
bool TMainWindow::SaveEditedFileAs(const QString &fileName)
{
    if (!fileEdit_ || fileName.isEmpty()) return false;
    bool saved = false;
    Guarded(this, [&] {
        ShowingInvalidValue([&] {
            TWaitCursor cursor;
            fileEdit_->Save(fileName);
        });
        saved = true;
    });
    if (!saved) return false;
    options_.LastDir = QFileInfo(fileName).absolutePath();
    SetStatus(QString::fromUtf16(u"Сохранено: %1").arg(EditedFileName()));
    RecheckWriteActions();
    FileModeChanged();
    return true;
}

void TMainWindow::SaveAsCommand()
{
    // Without an edited file there is nothing to save.
    if (!fileEdit_) return;
    const QString fileName = AskSaveName ? AskSaveName() : QString();
    if (!fileName.isEmpty()) SaveEditedFileAs(fileName);
}

// Ends file editing; false keeps the file open. It refuses while busyDepth_ is above zero. With
// unsaved edits, Cancel keeps the file, and Save keeps it too when saving fails or no name is
// given; Discard goes on. The file recovery is dropped before fileEdit_ is reset, and
// FileModeChanged then returns the window to module mode.
bool TMainWindow::CloseEditedFile()
{
    if (!fileEdit_) return true;
    if (busyDepth_ > 0) return false;
    if (fileEdit_->Modified()) {
        QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                        QString::fromUtf16(u"Изменения в файле \"%1\" не сохранены.\r\n"
                                           u" Сохранить их?")
                            .arg(EditedFileName()),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("FileSaveQuestion"));
        box.button(QMessageBox::Save)->setText(QString::fromUtf16(u"Сохранить"));
        box.button(QMessageBox::Discard)->setText(QString::fromUtf16(u"Не сохранять"));
        box.button(QMessageBox::Cancel)->setText(QString::fromUtf16(u"Отмена"));
        box.setDefaultButton(QMessageBox::Save);
        const int answer = box.exec();
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Save && !SaveEditedFile()) return false;
    }
    DropFileRecovery();
    fileEdit_.reset();
    FileModeChanged();
    return true;
}

// Puts the file on disk back as it was before its last save in this edit, then reopens it, so
// unsaved edits are lost. A failed atomic write throws before anything is dropped. A failed reopen
// still runs FileModeChanged, with fileEdit_ empty, before the exception goes on, so the window
// leaves file mode.
void TMainWindow::UndoFileSave()
{
    if (!fileEdit_ || !devices_) return;
    const QByteArray before = fileEdit_->BeforeLastSave();
    // An empty result means the file has not been saved in this edit.
    if (before.isEmpty()) {
        QMessageBox::information(this, QApplication::applicationDisplayName(),
                                 QString::fromUtf16(u"Файл \"%1\" в этой правке ещё не "
                                                    u"сохранялся.")
                                     .arg(EditedFileName()));
        return;
    }
    QString question = QString::fromUtf16(u"Вернуть файл \"%1\" к виду до последнего "
                                          u"сохранения?")
                           .arg(EditedFileName());
    if (fileEdit_->Modified())
        question += QString::fromUtf16(u"\nНесохранённые правки будут потеряны.");
    if (!TMessageBoxQuestions::Confirm(this, question)) return;
    const QString path = fileEdit_->Path();
    if (const QString why = WriteFileAtomically(path, before); !why.isEmpty())
        throw EFile(QString::fromUtf16(u"Не удалось записать файл \"%1\": %2").arg(path, why));
    DropFileRecovery();
    fileEdit_.reset();
    try {
        fileEdit_ = std::make_unique<TFileEdit>(*devices_, path);
    } catch (...) {
        FileModeChanged();
        throw;
    }
    FileModeChanged();
    SetStatus(QString::fromUtf16(u"Последнее сохранение отменено: %1").arg(EditedFileName()));
}

// Nothing happens if the file is not left. An offline adapter is connected again, and the current
// page is redrawn so that it reads the modules' values.
void TMainWindow::ReadFromSystem()
{
    if (!fileEdit_ || !CloseEditedFile()) return;
    if (adapter_ && adapter_->IsOffline()) ConnectAdapter(true);
    ShowCurrentPageAgain();
}

// With historyPos_ below zero the newest entry is shown. With no history, nothing is redrawn.
void TMainWindow::ShowCurrentPageAgain()
{
    // The pages ask their memories again: from the modules now.
    if (!history_.isEmpty())
        ShowHistoryEntry(historyPos_ >= 0 ? historyPos_ : static_cast<int>(history_.size()) - 1);
}

// Writes the file's values to the modules. It needs an online adapter, with one attempt to
// connect. An edited or untitled file is saved first, after the user agrees. The edit is then
// closed so the pages stand for the modules, and the compare view opens before the user confirms
// the write.
void TMainWindow::WriteFileToSystem()
{
    if (!fileEdit_ || !devices_ || !adapter_) return;
    if (adapter_->IsOffline()) {
        ConnectAdapter(true);
        if (adapter_->IsOffline()) return;
    }
    // What goes to the car is the file: edited, it is saved first.
    if (fileEdit_->Modified() || fileEdit_->Untitled()) {
        if (!TMessageBoxQuestions::Confirm(
                this, QString::fromUtf16(u"Перед записью в систему файл будет сохранён.\r\n"
                                         u" Продолжить?")))
            return;
        if (!SaveEditedFile()) return;
    }
    const QString path = fileEdit_->Path();
    DropFileRecovery();
    fileEdit_.reset();
    FileModeChanged();

    // The modules' own values first: the compare view shows the file against them.
    CompareWithFile(path);
    // The file is read again from disk. Only storable memories that it holds are collected, and a
    // module is listed only when at least one of its items is in the file, so the write pass
    // touches no other module.
    std::unique_ptr<TFileRW> file;
    {
        TWaitCursor cursor;
        file = std::make_unique<TFileRW>(path, false);
    }
    TMemList items;
    std::vector<TLanDevice *> modules;
    for (int i = 0; i < devices_->Count(); ++i) {
        TLanDevice *device = devices_->Device(i);
        bool any = false;
        for (int j = 0; j < device->Count(); ++j) {
            TDeviceMemoryItem *item = device->Item(j);
            if (InMemorySet(StorableMemories, item->MemID()) && file->HoldsItem(item)) {
                items.push_back(item);
                any = true;
            }
        }
        if (any) modules.push_back(device);
    }
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(),
                    QString::fromUtf16(u"Записать в систему настройки из файла \"%1\"?\r\n"
                                       u"Отличия от модулей показаны в окне сравнения.")
                        .arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("WriteFileQuestion"));
    // On No the file stays closed and the compare view stays open.
    if (box.exec() != QMessageBox::Yes) return;
    {
        TBusyScope busy(*this);
        // The collected items first take the file's bytes; RunWritePass then writes each listed
        // module's storable memories.
        devices_->LoadFromFile(items, *file, ProgressHandler());
    }
    RunWritePass([&](const TProgressHandler &progress) {
        for (TLanDevice *device : modules)
            devices_->WriteDevice(device, StorableMemories, progress);
    });
    // A visible compare view is refreshed so it shows the modules after the write.
    if (compare_ && compare_->isVisible()) compare_->Refresh();
}

// Switches the window between file mode and module mode, and is called after each change of
// fileEdit_. Module states, device actions and writePossible_ are reset and a new scan is
// requested. In file mode the current page is redrawn from the file. Otherwise held recovery
// changes are applied on a zero-delay timer, after this call has returned, but only while the
// adapter is online. Last, the file recovery follows the new state.
void TMainWindow::FileModeChanged()
{
    const QString name = EditedFileName();
    setWindowTitle(name.isEmpty() ? ProgramTitle() : name + QString::fromUtf16(u" — Korvan"));
    moduleStates_.clear();
    for (QAction *action : deviceActions_)
        action->setEnabled(false);
    writePossible_ = false;
    UpdateLinkState();
    SetScanPending();
    UpdateIdleActions();
    if (fileEdit_) {
        // The pages show the file's values now; the current one is drawn again.
        ShowCurrentPageAgain();
    } else if (recovery_ && !recovery_->Held().empty() && adapter_ && !adapter_->IsOffline()) {
        // Changes for the modules held while the file was open come back now.
        QTimer::singleShot(0, this, [this] { ApplyHeldChanges(); });
    }
    RefreshUnwritten();
    FollowFileRecovery();
}

// The file-edit recovery sits beside the module recovery file. For the module path "x/rec.dat" it
// is "x/rec-file.ini", since completeBaseName drops only the last suffix.
QString TMainWindow::FileRecoveryPath() const
{
    const QString modules =
        start_.RecoveryPath.isEmpty() ? TRecovery::DefaultPath() : start_.RecoveryPath;
    const QFileInfo info(modules);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-file.ini"));
}

namespace {

// Drops the last three characters and adds "path": "x/rec-file.ini" gives "x/rec-file.path". Every
// caller passes a FileRecoveryPath result, which always ends in "ini".
QString SourcePathOf(const QString &recoveryPath)
{
    return recoveryPath.left(recoveryPath.size() - 3) + QStringLiteral("path");
}

// Beside the recovery file of a file's edits stands what they were made to: the file's path,
// or for an untitled new configuration "new:BOARD:ADDRESS,ADDRESS..." (its board and modules,
// from which it is made again).
const QLatin1String NewSourceMark("new:");

// Board 2 with modules {16, 17} gives "new:2:16,17". An empty module list gives "new:2:", which
// ParseNewSource rejects.
QString NewSource(std::uint8_t board, const std::vector<std::uint8_t> &modules)
{
    QStringList addresses;
    for (std::uint8_t address : modules)
        addresses << QString::number(address);
    return NewSourceMark + QString::number(board) + u':' + addresses.join(u',');
}

// The board and modules of a new configuration's source line; false for a file's path or a
// damaged line.
bool ParseNewSource(const QString &source, std::uint8_t &board, std::vector<std::uint8_t> &modules)
{
    // A file path fails here because it lacks the mark. Each number must fit in a byte, so
    // "new:300:16" fails, and empty parts are skipped, so "new:2:16,,17" gives {16, 17}. When the
    // result is false, board and modules may already hold partial values.
    if (!source.startsWith(NewSourceMark)) return false;
    const QStringList parts = source.mid(NewSourceMark.size()).split(u':');
    if (parts.size() != 2) return false;
    bool ok = false;
    const int b = parts[0].toInt(&ok);
    if (!ok || b < 0 || b > 255) return false;
    board = static_cast<std::uint8_t>(b);
    modules.clear();
    for (const QString &text : parts[1].split(u',', Qt::SkipEmptyParts)) {
        const int address = text.toInt(&ok);
        if (!ok || address < 0 || address > 255) return false;
        modules.push_back(static_cast<std::uint8_t>(address));
    }
    return !modules.empty();
}

} // namespace

// Does nothing outside file mode. On first use the keeper is made with ForFile set, and its
// failures go to the status bar. Each call rewrites the source line, either the path or the
// new-configuration line, and schedules a save of the edits. A failed source write is reported,
// but the save is still scheduled.
void TMainWindow::FollowFileRecovery()
{
    if (!fileEdit_ || !devices_) return;
    const QString path = FileRecoveryPath();
    if (!fileRecovery_) {
        fileRecovery_ = std::make_unique<TRecoveryKeeper>(*devices_, path);
        fileRecovery_->ForFile = true;
        fileRecovery_->OnFailure = [this](const QString &reason) {
            SetStatus(QString::fromUtf16(u"Не удалось сохранить несохранённые правки файла: ") +
                      reason);
        };
    }
    const QString source =
        fileEdit_->Untitled() ? NewSource(newBoard_, newModules_) : fileEdit_->Path();
    const QString why = WriteFileAtomically(SourcePathOf(path), source.toUtf8());
    if (!why.isEmpty())
        SetStatus(QString::fromUtf16(u"Не удалось сохранить несохранённые правки файла: ") + why);
    fileRecovery_->Schedule();
}

// Discard and then Flush run before the keeper is destroyed. The source line is removed even when
// there is no keeper.
void TMainWindow::DropFileRecovery()
{
    if (fileRecovery_) {
        fileRecovery_->Discard();
        fileRecovery_->Flush();
        fileRecovery_.reset();
    }
    QFile::remove(SourcePathOf(FileRecoveryPath()));
}

// At start, offers to bring back edits of a file left unsaved. With no recovery file, a stray
// source line is removed. A missing file or a damaged recovery is moved to ".damaged", replacing
// any older one, and reported. The offer is not modal, and fileRecoveryOffer_ makes later calls do
// nothing. Declining removes both files. Accepting reopens the file or makes the configuration
// again, then restores the edits as unsaved edits.
void TMainWindow::OfferFileRecovery()
{
    if (!devices_ || shutDown_ || fileRecoveryOffer_) return;
    const QString recoveryPath = FileRecoveryPath();
    const QString sourcePath = SourcePathOf(recoveryPath);
    if (!QFileInfo::exists(recoveryPath)) {
        QFile::remove(sourcePath);
        return;
    }
    // Only edits to offer back need the pages (they load the file's memories) before the
    // window's first paint.
    EnsurePages();
    QString file;
    {
        QFile source(sourcePath);
        if (source.open(QIODevice::ReadOnly)) file = QString::fromUtf8(source.readAll());
    }
    std::uint8_t board = 0;
    std::vector<std::uint8_t> modules;
    const bool untitled = ParseNewSource(file, board, modules);
    std::vector<TSnapshotMemory> pending;
    try {
        // A source that is neither a valid new-configuration line nor an existing file goes to the
        // same catch as a damaged recovery.
        if (!untitled && (file.isEmpty() || !QFileInfo::exists(file)))
            throw EFile(QString::fromUtf16(u"файла \"%1\" нет").arg(file));
        pending = TRecovery::Load(recoveryPath, *devices_);
    } catch (const EKorvan &e) {
        // Edits without their file (or damaged) cannot come back; they are kept aside.
        const QString aside = recoveryPath + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(recoveryPath, aside);
        QFile::remove(sourcePath);
        SetStatus(QString::fromUtf16(u"Несохранённые правки файла не возвращены: %1 (сохранены "
                                     u"как \"%2\")")
                      .arg(e.Text(), aside));
        return;
    }
    const QString edits = TRecovery::Describe(pending).join(QStringLiteral("\n  "));
    const QString text =
        untitled
            ? QString::fromUtf16(u"При прошлой работе программы остались несохранённые правки "
                                 u"новой конфигурации:\n  %1\n\nСоздать её снова и вернуть их?")
                  .arg(edits)
            : QString::fromUtf16(u"При прошлой работе программы остались несохранённые правки "
                                 u"файла \"%1\":\n  %2\n\nОткрыть файл для правки и вернуть их? "
                                 u"Файл не изменится, пока вы его не сохраните.")
                  .arg(file, edits);
    QMessageBox *box = NewRecoveryOffer(QStringLiteral("FileRecoveryOffer"), text);
    connect(box, &QMessageBox::finished, this,
            [this, file, pending, untitled, board, modules](int result) {
                // The answer can come after the devices are gone or shutdown has begun.
                if (!devices_ || shutDown_) return;
                if (result != QMessageBox::Yes) {
                    QFile::remove(FileRecoveryPath());
                    QFile::remove(SourcePathOf(FileRecoveryPath()));
                    return;
                }
                Guarded(this, [&] {
                    // If the current values are kept and nothing opens, the edits are not
                    // restored.
                    if (untitled ? !NewConfiguration(modules, board) : !OpenForEditing(file))
                        return;
                    // The memories are the file's now: the edits come back as unsaved edits.
                    TRecovery::Restore(*devices_, pending);
                    RecheckWriteActions();
                    SetStatus(QString::fromUtf16(u"Несохранённые правки файла возвращены"));
                });
            });
    fileRecoveryOffer_ = box;
    box->show();
}

} // namespace korvan
