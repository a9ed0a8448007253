#pragma once

#include <QByteArray>
#include <QString>

namespace korvan {

// Why a file cannot be written to at path: empty when path names a regular file or nothing
// yet (in a folder that exists); otherwise the reason in Russian (a folder, a FIFO, a device
// node...). A symbolic link counts as what it points to.
QString CheckOutputPath(const QString &path);

// Replaces the file at path with bytes, atomically: the bytes go to a new file in the same
// folder, every write is checked, the data is flushed to the disk and the new file is
// renamed over the old one. On any failure the old file stays byte for byte as it was, the
// new one is removed, and the reason is returned in Russian ("нет места на диске", ...).
// Returns an empty string on success. A symbolic link is followed: its target is replaced.
QString WriteFileAtomically(const QString &path, const QByteArray &bytes);

// The reason for a system error number, in Russian.
QString FileErrorText(int error);

} // namespace korvan
