/*
 * Writes files so that a reader sees either the old content or the whole new one. The bytes go to
 * a hidden temporary file beside the target, which takes the old file's permissions, is synced and
 * then renamed over it. A write through a symbolic link lands on the link's target, leaving the
 * link in place. CheckOutputPath gives the same refusals before any work is done. Every failure
 * comes back as user-facing text from FileErrorText, and an empty string means success.
 */
#include "safefile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace korvan {

namespace {

// The path a write lands on: a symbolic link's target, else the path itself.
QString Target(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty()) return target;
    }
    return info.absoluteFilePath();
}

bool WriteAll(int fd, const char *data, qsizetype size, int &error)
{
    // Loops because write may take fewer bytes than asked. EINTR retries, and a zero-byte write
    // counts as EIO so the loop cannot spin forever.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString FileErrorText(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QString::fromUtf16(u"нет места на диске");
    case EFBIG:
        return QString::fromUtf16(u"файл превысил допустимый размер");
    case EACCES:
    case EPERM:
        return QString::fromUtf16(u"нет прав на запись");
    case EROFS:
        return QString::fromUtf16(u"диск доступен только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QString::fromUtf16(u"папка не найдена");
    case EIO:
        return QString::fromUtf16(u"ошибка ввода-вывода");
    default:
        return QString::fromUtf16(u"ошибка записи (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString CheckOutputPath(const QString &path)
{
    if (path.isEmpty()) return QString::fromUtf16(u"имя файла не задано");
    const QString target = Target(path);
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        if (S_ISREG(st.st_mode)) return {};
        if (S_ISDIR(st.st_mode)) return QString::fromUtf16(u"это папка, а не файл");
        return QString::fromUtf16(u"это не обычный файл (канал, устройство или сокет)");
    }
    // Among stat failures only a missing target is acceptable, and then its folder must exist.
    if (errno != ENOENT) return FileErrorText(errno);
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.isDir()) return QString::fromUtf16(u"папка не найдена");
    return {};
}

QString WriteFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QString problem = CheckOutputPath(path);
    if (!problem.isEmpty()) return problem;
    const QString target = Target(path);
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // For /data/car.cfg the temporary file is /data/.car.cfg.XXXXXX. It sits in the same folder,
    // so the rename stays within one filesystem.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                                        info.fileName()) +
                      ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return FileErrorText(errno);

    int error = 0;
    bool ok = WriteAll(fd, bytes.constData(), bytes.size(), error);
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat old
    {
    };
    mode_t mode;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Each step runs only if everything before it succeeded, but the descriptor is always closed.
    if (ok && ::fchmod(fd, mode) != 0) {
        error = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    // A close error counts only when nothing failed earlier, so the first error is the one
    // reported.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        error = errno;
        ok = false;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (!ok) {
        ::unlink(temp.constData());
        return FileErrorText(error);
    }
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed folder sync is ignored, because the new file is already in place.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

} // namespace korvan
