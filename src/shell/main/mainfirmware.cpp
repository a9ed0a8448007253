// The main window's firmware upload and update check commands.

#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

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
    return reg.ReadString(kBootPortName, QStringLiteral("Korvan Boot Loader"));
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

    // The module's settings may not survive new firmware: offer to keep them in a file first.
    if (CanSaveConfiguration()) {
        const auto answer = QMessageBox::question(
            this, Text(u"Запись ПО"),
            Text(u"Перед записью ПО сохранить настройки модуля в файл конфигурации?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) SaveFileCommand();
    }

    QFileDialog dialog(this, Text(u"Файл ПО"), QFileInfo(lastFile).absolutePath(),
                       Text(u"Файлы ПО (*.hex);;Все файлы (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(QFileInfo(lastFile).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString fileName = dialog.selectedFiles().constFirst();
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
    if (form.Report().Result == TBootResult::Done)
        QMessageBox::information(this, Text(u"Запись ПО"), form.ResultText());
    else
        QMessageBox::warning(this, Text(u"Запись ПО"), form.ResultText());
}

void TMainWindow::CheckUpdateCommand()
{
    TRegDef reg;
    CheckForUpdate(this, TUpdateSettings::Load(reg), BuildVersion());
}

} // namespace korvan
