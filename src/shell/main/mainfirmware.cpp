// The main window's firmware upload and update check commands.

#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "buslink/adapter.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "filedialogs.h"
#include "regdef.h"
#include "updatecheck.h"
#include "uploadform.h"

namespace korvan {

namespace {

QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

const QString kBootPortName = QStringLiteral("BootPortName");
const QString kFirmwareFile = QStringLiteral("FirmwareFile");

} // namespace

QString TMainWindow::BootLinkDescription()
{
    TRegDef reg;
    return reg.ReadString(kBootPortName, QLatin1String(BootDefaultDescription));
}

void TMainWindow::SetBootLinkDescription(TRegDef &reg, const QString &description)
{
    reg.WriteString(kBootPortName, description);
}

QStringList TMainWindow::PresentModuleNames()
{
    QStringList names;
    // A file being edited stands for the modules: the bus is not asked.
    if (!devices_ || !adapter_ || !adapter_->IsConnected() || EditedFile()) return names;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore
    {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    for (int d = 0; d < devices_->Count(); ++d) {
        TLanDevice *device = devices_->Device(d);
        // A module that cannot be asked counts as absent here.
        try {
            if (device->IsPresent()) names << device->Name();
        } catch (const std::exception &) {
        }
    }
    return names;
}

bool TMainWindow::OfferSaveBeforeFirmware(const QString &bootLink)
{
    // The module's settings may not survive new firmware: offer to keep them in a file first,
    // whatever was read so far.
    const QStringList modules = PresentModuleNames();
    const QString onBus =
        modules.isEmpty()
            ? Text(u"Модули на шине не найдены: их настройки сохранить нельзя.")
            : Text(u"Модули на шине: %1.").arg(modules.join(QStringLiteral(", ")));
    QMessageBox box(QMessageBox::Question, Text(u"Запись ПО"),
                    Text(u"Перед записью ПО сохранить настройки модуля в файл конфигурации?\n"
                         u"%1\nПО будет записано через загрузчик на адаптере «%2».")
                        .arg(onBus, bootLink),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(modules.isEmpty() ? QMessageBox::No : QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setEnabled(!modules.isEmpty());
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel) return false;
    if (answer != QMessageBox::Yes) return true;

    // Read what is not read yet, then let the user choose what goes into the file.
    ReadAll();
    const QString fileName = AskFileName(this, {.Caption = Text(u"Сохранить файл настроек"),
                                                .Folder = options_.LastDir,
                                                .Filter = ConfigFileFilter(),
                                                .Mode = TFileRequest::Save,
                                                .DefaultSuffix = QStringLiteral("ini")});
    if (fileName.isEmpty()) return false;
    // Nothing saved: no upload either, the user wanted the settings kept first.
    return SaveModulesToFile(fileName);
}

void TMainWindow::FirmwareCommand()
{
    const QString bootLink = BootLinkDescription();
    QString lastFile;
    {
        TRegDef reg;
        lastFile =
            reg.ReadString(kFirmwareFile, QDir::home().filePath(QStringLiteral("rilo3.hex")));
    }

    if (!OfferSaveBeforeFirmware(bootLink)) return;

    const QString fileName = AskFileName(this, {.Caption = Text(u"Файл ПО"),
                                                .Folder = QFileInfo(lastFile).absolutePath(),
                                                .Filter = Text(u"Файлы ПО (*.hex);;Все файлы (*)"),
                                                .File = QFileInfo(lastFile).fileName()});
    if (fileName.isEmpty()) return;
    {
        TRegDef reg;
        reg.WriteString(kFirmwareFile, fileName);
    }

    QFile file(fileName);
    // A firmware image is far smaller than this; anything bigger is not one.
    constexpr qint64 MaxFirmwareSize = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFirmwareSize) {
        QMessageBox::warning(this, Text(u"Запись ПО"),
                             Text(u"Не удалось прочитать файл ПО %1.").arg(fileName));
        return;
    }
    const QByteArray hex = file.readAll();
    const THexCheck check = CheckHexFile(hex);
    if (!check.Ok) {
        QMessageBox::warning(this, Text(u"Запись ПО"),
                             Text(u"Файл %1 не является файлом ПО в формате HEX.\n%2\nНичего не "
                                  u"записано.")
                                 .arg(fileName, check.Error));
        return;
    }

    TUploadForm form(bootLink, hex, bootTimeouts_, adapter_.get(), this);
    form.exec();
    const bool done = form.Report().Result == TBootResult::Done;
    QMessageBox result(done ? QMessageBox::Information : QMessageBox::Warning, Text(u"Запись ПО"),
                       form.ResultText(), QMessageBox::Ok, this);
    // The loader's replies, to learn what a real loader answers.
    result.setDetailedText(BootRepliesText(form.Report()));
    result.exec();
}

void TMainWindow::CheckUpdateCommand()
{
    TRegDef reg;
    CheckForUpdate(this, TUpdateSettings::Load(reg), BuildVersion());
}

} // namespace korvan
