// Replacing a file: on any failure the old one stays byte for byte, with the reason said;
// targets that are not regular files are refused before anything is written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/safefile.h"

using namespace korvan;

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs the save under a file-size limit, as a nearly full disk would stop it.
QString SaveUnderLimit(const QString &path, const QByteArray &bytes, rlim_t limit)
{
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0) return QStringLiteral("getrlimit");
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const QString error = WriteFileAtomically(path, bytes);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return error;
}

} // namespace

class TstSafeFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const char *name) const { return dir_.filePath(QString::fromLatin1(name)); }

private slots:
    void init() { QVERIFY(dir_.isValid()); }

    // A small file fits Qt's write buffer, so only the flush can fail: both must be caught.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("small file, the flush fails") << 3000 << 1024;
        QTest::newRow("large file, a write fails") << 200000 << 8192;
        QTest::newRow("nothing may be written at all") << 100 << 0;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        const QString path = Path("car.ini");
        const QByteArray old(5 * 1024, 'o');
        WriteAll(path, old);
        const QString error = SaveUnderLimit(path, QByteArray(size, 'n'), rlim_t(limit));
        QCOMPARE(error, QString::fromUtf16(u"файл превысил допустимый размер"));
        QCOMPARE(ReadAll(path), old);
        // No half-written copy is left behind.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("car.ini")});
        // Without the limit the same save goes through.
        QCOMPARE(WriteFileAtomically(path, QByteArray(size, 'n')), QString());
        QCOMPARE(ReadAll(path), QByteArray(size, 'n'));
    }

    void targetsThatAreNotFilesAreRefused()
    {
        const QString fifo = Path("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
        const struct
        {
            QString Path;
            const char16_t *Why;
        } cases[] = {
            {fifo, u"это не обычный файл (канал, устройство или сокет)"},
            {QStringLiteral("/dev/null"), u"это не обычный файл (канал, устройство или сокет)"},
            {Path("folder"), u"это папка, а не файл"},
            {Path("no/such/folder/x.ini"), u"папка не найдена"},
        };
        for (const auto &c : cases) {
            QCOMPARE(CheckOutputPath(c.Path), QString::fromUtf16(c.Why));
            // Refused without blocking on the FIFO or touching the node.
            QCOMPARE(WriteFileAtomically(c.Path, QByteArray("x")), QString::fromUtf16(c.Why));
        }
        struct stat st
        {
        };
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        QCOMPARE(CheckOutputPath(Path("new.ini")), QString());
    }

    void linkTargetIsReplacedAndModeKept()
    {
        const QString real = Path("real.ini");
        const QString link = Path("link.ini");
        WriteAll(real, QByteArray("old"));
        QVERIFY(
            QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(WriteFileAtomically(link, QByteArray("new")), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadAll(real), QByteArray("new"));
        QCOMPARE(QFile::permissions(real) &
                     (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                      QFile::ReadOther),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
};

QTEST_GUILESS_MAIN(TstSafeFile)
#include "tst_safefile.moc"
