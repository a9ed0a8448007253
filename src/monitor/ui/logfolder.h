#pragma once

#include <QString>

namespace korvan {

// File name of the saved log.
inline QString LogFileName()
{
    return QStringLiteral("korvan3_log.txt");
}

// Whether a file can be created in the folder (tried, not guessed from permission bits).
bool IsWritableFolder(const QString &folder);

// Folder of the saved log: the program's folder when files can be created there, otherwise
// the user's documents folder, created when missing.
QString LogFolder(const QString &programFolder, const QString &documentsFolder);

// LogFolder for the running program.
QString DefaultLogFolder();

} // namespace korvan
