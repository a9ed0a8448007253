// The update check against a real HTTP server on loopback, with the waiting window and the
// message boxes answered by the test.

#include <QtTest>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>

#include "modalanswer.h"
#include "shell/main/updatecheck.h"

namespace korvan::test {

// A tiny HTTP server: answers every request with the status and body it is given, or keeps
// the connection open without a word.
class THttpServer : public QObject
{
public:
    // HTTP status code put on every answer, unless a Credentials check turns that answer into 401.
    int Status = 200;
    // Sent as the response body as given; a 401 answer sends a fixed page instead.
    QByteArray Body;
    QByteArray ContentType = "text/html";
    // When true, each complete request is still recorded but never answered and the connection
    // stays open. Only the client's own timeout or cancel ends the check.
    bool Silent = false;
    // When set, requests without these Basic credentials get 401.
    QByteArray Credentials;
    // Holds each complete header block received. Data that does not start with "GET" is appended
    // on every readyRead before the header end arrives, so the same non-HTTP bytes can appear more
    // than once.
    QList<QByteArray> Requests;

    // Listens on a loopback port the system chooses, so each test row gets its own server and
    // port.
    THttpServer()
    {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        // Each accepted socket becomes a child of the server, so it is deleted with the server.
        // Its readyRead is routed to Serve.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // A single newConnection signal can stand for several queued connections, so all
            // pending ones are taken here.
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }

private:
    // Collects bytes per socket until the blank line that ends the headers, then answers once and
    // closes. Request bodies are never read, which is enough for GET.
    void Serve(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer on a socket's first data. Entries are never removed,
        // so each socket's buffer lives as long as the server.
        QByteArray &buffer = pending_[socket];
        buffer.append(socket->readAll());
        if (!buffer.contains("\r\n\r\n")) {
            // A TLS greeting or anything else that is not HTTP is kept as it came.
            if (!buffer.startsWith("GET")) Requests.append(buffer);
            return;
        }
        // The request is copied before the buffer is cleared, because buffer refers into pending_.
        const QByteArray request = buffer;
        buffer.clear();
        Requests.append(request);
        // Returning after the append lets serverNeverAnswers count the request even though nothing
        // is sent back.
        if (Silent) return;
        int status = Status;
        QByteArray extra;
        // Plain substring match on the header line. For example, Credentials "a:b" requires
        // "Authorization: Basic YTpi" somewhere in the request.
        if (!Credentials.isEmpty() &&
            !request.contains("Authorization: Basic " + Credentials.toBase64())) {
            status = 401;
            extra = "WWW-Authenticate: Basic realm=\"upd\"\r\n";
        }
        // On 401 the configured Body is not sent, so a 401 can never carry a version line.
        const QByteArray body = status == 401 ? QByteArray("<html>401</html>") : Body;
        // Reason phrase is always "X". Content-Length is the body size; for example, a 401 gives
        // status 401 and length 16 for "<html>401</html>". The extra header goes before
        // "Connection: close".
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " +
                      ContentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n" + extra + "Connection: close\r\n\r\n" + body);
        // disconnectFromHost lets the written answer go out before the socket closes, so the
        // client reads the full body and then sees the end of the stream.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// Receives the URLs the program asks the desktop to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // Must be a slot: setUrlHandler calls it by name through the meta-object system, which is why
    // this class has Q_OBJECT.
    void Open(const QUrl &url) { Opened.append(url); }
};

// Notes the titles of the dialogs that were shown, however briefly.
class TShowWatch : public QObject
{
public:
    // An application-wide filter sees Show events of every object. The destructor removes it, so
    // no filter is left pointing at a destroyed watcher.
    TShowWatch() { qApp->installEventFilter(this); }
    ~TShowWatch() override { qApp->removeEventFilter(this); }
    QStringList Shown;

protected:
    // Recording at Show time catches a waiting window even if it closes before the test could
    // look. Returning false leaves every event to its normal handling.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->objectName() == QLatin1String("UpdaterForm"))
            Shown.append(static_cast<QWidget *>(object)->windowTitle());
        return false;
    }
};

class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void versionLine_data();
    void versionLine();
    void answers_data();
    void answers();
    void serverAbsent();
    void serverNeverAnswers();
    void cancel();
    void httpsIsNotDowngraded();
    void credentialsFromSettings();

private:
    // What one CheckForUpdate call showed: message box texts and icons in the order they appeared,
    // and whether the waiting window appeared.
    struct TRun
    {
        QStringList Messages;
        QList<QMessageBox::Icon> Icons;
        bool WaitingWindowSeen = false;
    };
    TRun Run(const TUpdateSettings &settings, QMessageBox::StandardButton answer,
             bool cancelWaiting = false);
    TUpdateSettings Loopback(quint16 port) const;

    // Registered for both http and https for the whole test case, so opened URLs pile up across
    // rows until cleared.
    TUrlCatcher catcher_;
};

// Routes every http and https open request to catcher_, so nothing reaches a real browser and the
// test can compare the URLs.
void TstUpdateCheck::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher_, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher_, "Open");
}

void TstUpdateCheck::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TUpdateSettings TstUpdateCheck::Loopback(quint16 port) const
{
    TUpdateSettings s;
    s.Host = QStringLiteral("127.0.0.1:%1").arg(port);
    s.UseHttp = true;
    s.TimeoutMs = 5000;
    return s;
}

// Watch and answerer are set up before CheckForUpdate, and the results are read right after it
// returns. So only what was shown during that one call is counted. The parent widget is never
// shown.
TstUpdateCheck::TRun TstUpdateCheck::Run(const TUpdateSettings &settings,
                                         QMessageBox::StandardButton answer, bool cancelWaiting)
{
    TRun run;
    QWidget parent;
    TShowWatch watch;
    // Each message box is recorded and answered with the requested button. If that button is
    // missing, Ok is pressed instead; for example, a Yes answer against an information box with
    // only Ok. The waiting window is rejected only when cancelWaiting is set.
    TModalAnswer modal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            run.Messages.append(box->text());
            run.Icons.append(box->icon());
            if (QAbstractButton *b = box->button(answer))
                b->click();
            else
                box->button(QMessageBox::Ok)->click();
            return;
        }
        if (w->objectName() == QLatin1String("UpdaterForm") && cancelWaiting)
            qobject_cast<QDialog *>(w)->reject();
    });
    // The running version is 2.5. In the answers rows, 2.10 counts as newer because 10 > 5
    // numerically, 2.5 counts as the same, and 1.99 as older.
    CheckForUpdate(&parent, settings, TVersionNumber{2, 5});
    run.WaitingWindowSeen = watch.Shown.contains(QString::fromUtf16(u"Проверка обновлений"));
    return run;
}

// Rows for ParseVersionLine. The zeros in invalid rows are never fetched.
void TstUpdateCheck::versionLine_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    // Only the first line counts. Text after its line break is ignored, and "10" is read as ten,
    // not as a fraction.
    QTest::newRow("2.10") << QByteArray("2.10\r\n<html>") << true << 2 << 10;
    QTest::newRow("spaces") << QByteArray("  3.0 \n") << true << 3 << 0;
    QTest::newRow("largest") << QByteArray("65535.65535") << true << 65535 << 65535;
    // Each part has to fit in 0..65535; 65536 in the minor part makes the whole line invalid.
    QTest::newRow("minor too big") << QByteArray("2.65536") << false << 0 << 0;
    QTest::newRow("no dot") << QByteArray("25\r\n") << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    QTest::newRow("not a number") << QByteArray("2.x") << false << 0 << 0;
    QTest::newRow("negative") << QByteArray("-2.5") << false << 0 << 0;
    QTest::newRow("three parts") << QByteArray("2.5.1") << false << 0 << 0;
    // A leading empty line means the first line holds no version, so the version on line two is
    // not found.
    QTest::newRow("version on line 2") << QByteArray("\n2.5") << false << 0 << 0;
}

void TstUpdateCheck::versionLine()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    const auto version = ParseVersionLine(body);
    QCOMPARE(version.has_value(), valid);
    if (!valid) return;
    // Major and minor are fetched only for valid rows, because version is empty otherwise.
    QFETCH(int, major);
    QFETCH(int, minor);
    QCOMPARE(version->Major, major);
    QCOMPARE(version->Minor, minor);
}

// answer is the button the test presses, message is a substring of the box text, icon is the box
// icon, and opened tells whether the download page should be opened.
void TstUpdateCheck::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("opened");

    const QString newer = QString::fromUtf16(
        u"Имеется обновленная версия программы Korvan (2.10). Открыть страницу загрузки?");
    const QString none = QString::fromUtf16(u"Более новой версии программы Korvan пока нет.");
    const QString bad = QString::fromUtf16(u"неверные сведения о версии");
    QTest::newRow("2.10 newer, Yes") << 200 << QByteArray("2.10\r\n") << int(QMessageBox::Yes)
                                     << newer << int(QMessageBox::Question) << true;
    // Same newer version as the row above, but No is pressed, so no URL may be opened.
    QTest::newRow("2.10 newer, No") << 200 << QByteArray("2.10\r\n") << int(QMessageBox::No)
                                    << newer << int(QMessageBox::Question) << false;
    QTest::newRow("2.5 same") << 200 << QByteArray("2.5\r\n") << int(QMessageBox::Ok) << none
                              << int(QMessageBox::Information) << false;
    QTest::newRow("1.99 older") << 200 << QByteArray("1.99") << int(QMessageBox::Ok) << none
                                << int(QMessageBox::Information) << false;
    QTest::newRow("no dot") << 200 << QByteArray("210\r\n") << int(QMessageBox::Ok) << bad
                            << int(QMessageBox::Warning) << false;
    QTest::newRow("empty") << 200 << QByteArray() << int(QMessageBox::Ok) << bad
                           << int(QMessageBox::Warning) << false;
    QTest::newRow("not a number") << 200 << QByteArray("two.five\r\n") << int(QMessageBox::Ok)
                                  << bad << int(QMessageBox::Warning) << false;
    // The version here is not at the start of the first line, so the page is treated as bad
    // version data.
    QTest::newRow("HTML page") << 200 << QByteArray("<html><body>2.10</body></html>")
                               << int(QMessageBox::Ok) << bad << int(QMessageBox::Warning) << false;
    // A non-200 status is reported with its code. The body, though it holds "2.10", is not read as
    // a version.
    QTest::newRow("404 with HTML")
        << 404 << QByteArray("<html>2.10 not found</html>") << int(QMessageBox::Ok)
        << QStringLiteral("404") << int(QMessageBox::Warning) << false;
    // A 1 MiB body after a valid first line still gives the newer-version question. No is pressed,
    // so nothing is opened.
    QTest::newRow("huge body, version first")
        << 200 << QByteArray("2.10\r\n") + QByteArray(1 << 20, 'x') << int(QMessageBox::No) << newer
        << int(QMessageBox::Question) << false;
}

void TstUpdateCheck::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(bool, opened);

    // A fresh server per row, so Requests holds only this row's traffic.
    THttpServer server;
    server.Status = status;
    server.Body = body;
    // catcher_ keeps what earlier rows opened, so it is cleared first.
    catcher_.Opened.clear();
    const TRun run = Run(Loopback(server.Port()), QMessageBox::StandardButton(answer));

    QVERIFY(run.WaitingWindowSeen);
    // One request for the version file, nothing cached, nothing repeated.
    QCOMPARE(server.Requests.size(), 1);
    QVERIFY(server.Requests[0].startsWith("GET /kv3_ver.html HTTP/1.1\r\n"));
    QVERIFY(server.Requests[0].contains("Cache-Control: no-cache"));
    QCOMPARE(run.Messages.size(), 1);
    // contains rather than equality leaves room for surrounding text. QVERIFY2 prints the actual
    // text on failure.
    QVERIFY2(run.Messages[0].contains(message), qPrintable(run.Messages[0]));
    QCOMPARE(int(run.Icons[0]), icon);
    // The opened URL uses the host from the settings, port included, with the http scheme because
    // UseHttp is set.
    if (opened) {
        QCOMPARE(catcher_.Opened,
                 QList<QUrl>{QUrl(
                     QStringLiteral("http://127.0.0.1:%1/?an=kv3_update").arg(server.Port()))});
    } else {
        QVERIFY(catcher_.Opened.isEmpty());
    }
}

// The probe listens only long enough to learn a free port and closes at the end of its scope. The
// check then connects to a port with no listener.
void TstUpdateCheck::serverAbsent()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const TRun run = Run(Loopback(port), QMessageBox::Ok);
    QCOMPARE(run.Messages.size(), 1);
    // The message names the host without the port.
    QVERIFY(run.Messages[0].startsWith(
        QString::fromUtf16(u"Нет ответа от сервера 127.0.0.1.\nПроверьте, установлено ли")));
    QCOMPARE(run.Icons[0], QMessageBox::Warning);
}

// The silent server takes the request and never answers. The 300 ms timeout ends the check, with
// exactly one request recorded and no retry.
void TstUpdateCheck::serverNeverAnswers()
{
    THttpServer server;
    server.Silent = true;
    TUpdateSettings settings = Loopback(server.Port());
    settings.TimeoutMs = 300;
    const TRun run = Run(settings, QMessageBox::Ok);
    QCOMPARE(server.Requests.size(), 1);
    QCOMPARE(run.Messages.size(), 1);
    QVERIFY(run.Messages[0].startsWith(QString::fromUtf16(u"Нет ответа от сервера")));
}

// A silent server keeps the waiting window open until Run rejects it. After a cancel, no message
// box at all may follow.
void TstUpdateCheck::cancel()
{
    THttpServer server;
    server.Silent = true;
    const TRun run = Run(Loopback(server.Port()), QMessageBox::Ok, true);
    QVERIFY(run.WaitingWindowSeen);
    QVERIFY(run.Messages.isEmpty());
}

// With UseHttp off the client talks TLS to a plain HTTP server. Whatever it sends is recorded as
// non-GET data, and the check fails with a warning. The 9.9 body would have produced a question
// had it been read over plain HTTP.
void TstUpdateCheck::httpsIsNotDowngraded()
{
    THttpServer server;
    server.Body = "9.9\r\n";
    TUpdateSettings settings = Loopback(server.Port());
    settings.UseHttp = false;
    const TRun run = Run(settings, QMessageBox::Ok);
    QCOMPARE(run.Messages.size(), 1);
    QCOMPARE(run.Icons[0], QMessageBox::Warning);
    // Any request starting with GET would mean the check fell back to plain HTTP.
    for (const QByteArray &request : std::as_const(server.Requests))
        QVERIFY(!request.startsWith("GET"));
}

// With matching user and password the server answers 200 with the running version, so the only
// message is the no-newer-version one.
void TstUpdateCheck::credentialsFromSettings()
{
    THttpServer server;
    server.Body = "2.5\r\n";
    server.Credentials = "kv:s3cret!x";
    TUpdateSettings settings = Loopback(server.Port());
    settings.User = QStringLiteral("kv");
    settings.Password = QStringLiteral("s3cret!x");
    TRun run = Run(settings, QMessageBox::Ok);
    QCOMPARE(run.Messages,
             QStringList{QString::fromUtf16(u"Более новой версии программы Korvan пока нет.")});

    // Wrong credentials end as a failed check, asked once, and the password is not shown.
    settings.Password = QStringLiteral("wrong-one");
    // The server now answers 401. The check must end with one message naming the status, not ask
    // again.
    run = Run(settings, QMessageBox::Ok);
    QCOMPARE(run.Messages.size(), 1);
    QVERIFY(run.Messages[0].contains(QStringLiteral("401")));
    QVERIFY(!run.Messages[0].contains(QStringLiteral("wrong-one")));
}

} // namespace korvan::test

QTEST_MAIN(korvan::test::TstUpdateCheck)
#include "tst_updatecheck.moc"
