/*
 * Chooses the folder where the saved log goes.
 */
#include "logfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace korvan {

bool IsWritableFolder(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    // The probe file is created by opening it, and removed again when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("korvan_probe_XXXXXX")));
    return probe.open();
}

QString LogFolder(const QString &programFolder, const QString &documentsFolder)
{
    if (IsWritableFolder(programFolder)) return programFolder;
    // The result of mkpath is not checked; the documents folder is returned either way.
    QDir().mkpath(documentsFolder);
    return documentsFolder;
}

QString DefaultLogFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform names no documents folder.
    if (documents.isEmpty()) documents = QDir::homePath();
    return LogFolder(QCoreApplication::applicationDirPath(), documents);
}

} // namespace korvan
