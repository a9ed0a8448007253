/*
 * Checks a server for a newer program version. The settings are read from and written to the
 * registry wrapper, and are turned into the version-file URL and the download-page URL on one
 * host. Once shown, TUpdaterForm posts Start, which sends one uncached GET and starts a time-out
 * timer. readyRead gathers at most BodyCap bytes, and finished leads to Finish, which turns the
 * reply into an outcome and closes the dialog. CheckForUpdate runs the form modally and then shows
 * the matching message. Cancel, the time-out and the destructor each abort the pending reply.
 */
#include "updatecheck.h"

#include <QAuthenticator>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "regdef.h"

namespace korvan {

namespace {

QString Text(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString Title()
{
    return QStringLiteral("Korvan");
}

} // namespace

TUpdateSettings TUpdateSettings::Load(const TRegDef &reg)
{
    TUpdateSettings s;
    // The host is trimmed so that stray spaces do not end up inside the URL. An empty host is
    // caught later in Start.
    s.Host = reg.ReadString(QStringLiteral("UpdateHost"), QString()).trimmed();
    s.User = reg.ReadString(QStringLiteral("UpdateUser"), QString());
    s.Password = reg.ReadString(QStringLiteral("UpdatePassword"), QString());
    s.UseHttp = reg.ReadBool(QStringLiteral("UpdateUseHttp"), false);
    // The fallbacks are the members' own initial values, so a missing key keeps the built-in
    // version file, page and time-out.
    s.VersionFile = reg.ReadString(QStringLiteral("UpdateVersionFile"), s.VersionFile);
    s.Page = reg.ReadString(QStringLiteral("UpdatePage"), s.Page);
    s.TimeoutMs = reg.ReadInteger(QStringLiteral("UpdateTimeout"), s.TimeoutMs);
    return s;
}

void TUpdateSettings::Save(TRegDef &reg) const
{
    reg.WriteString(QStringLiteral("UpdateHost"), Host);
    reg.WriteString(QStringLiteral("UpdateUser"), User);
    reg.WriteString(QStringLiteral("UpdatePassword"), Password);
    reg.WriteBool(QStringLiteral("UpdateUseHttp"), UseHttp);
    reg.WriteString(QStringLiteral("UpdateVersionFile"), VersionFile);
    reg.WriteString(QStringLiteral("UpdatePage"), Page);
    reg.WriteInteger(QStringLiteral("UpdateTimeout"), TimeoutMs);
}

namespace {
QUrl OnHost(const TUpdateSettings &s, QString path)
{
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    return QUrl((s.UseHttp ? QStringLiteral("http://") : QStringLiteral("https://")) + s.Host +
                path);
}
} // namespace

QUrl TUpdateSettings::VersionUrl() const
{
    return OnHost(*this, VersionFile);
}

QUrl TUpdateSettings::PageUrl() const
{
    // The page stays on the update host whatever the setting holds.
    QUrl url = OnHost(*this, Page);
    // The page URL is compared by host with the version URL. An invalid URL or any other host
    // falls back to the default page of a fresh TUpdateSettings, on the configured host.
    if (!url.isValid() || url.host() != VersionUrl().host())
        url = OnHost(*this, TUpdateSettings().Page);
    return url;
}

TVersionNumber BuildVersion()
{
    return TVersionNumber{KORVAN_VERSION_MAJOR, KORVAN_VERSION_MINOR};
}

std::optional<TVersionNumber> ParseVersionLine(const QByteArray &body)
{
    // Only the first line counts, and trim also drops a trailing "\r". For example,
    // "3.14\r\nnotes" gives {3, 14}, while "3.14.1" or "v3.14" give nothing.
    const qsizetype end = body.indexOf('\n');
    const QByteArray line = (end < 0 ? body : body.left(end)).trimmed();
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})\\.([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch()) return std::nullopt;
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    // Five digits allow up to 99999. This check keeps each part within the 16 bits that Value()
    // packs it into.
    if (major > 65535 || minor > 65535) return std::nullopt;
    return TVersionNumber{major, minor};
}

TUpdaterForm::TUpdaterForm(const TUpdateSettings &settings, TVersionNumber installed,
                           QWidget *parent)
    : QDialog(parent), settings_(settings), installed_(installed)
{
    setObjectName(QStringLiteral("UpdaterForm"));
    setWindowTitle(Text(u"Проверка обновлений"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(
        Text(u"Пожалуйста, подождите.\nВыполняется проверка наличия обновления программы...."),
        this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(u"Отмена"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The manager belongs to the dialog, so it goes away with the dialog.
    network_ = new QNetworkAccessManager(this);
    // No cache: every check asks the server.
    network_->setCache(nullptr);
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The flag is set before the abort because the aborted reply's finished signal reaches
        // Finish, which must report "no answer" rather than the abort's error.
        timedOut_ = true;
        if (reply_) reply_->abort();
    });
}

TUpdaterForm::~TUpdaterForm()
{
    // The reply is disconnected first so that its finished signal from the abort cannot call
    // Finish on a form that is being destroyed.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void TUpdaterForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        // The zero timer lets the dialog appear before the request is made. started_ keeps a
        // second show from sending another request.
        QTimer::singleShot(0, this, &TUpdaterForm::Start);
    }
}

void TUpdaterForm::reject()
{
    outcome_ = TOutcome::Cancelled;
    if (reply_) {
        // Disconnecting before the abort stops Finish from running and overwriting the Cancelled
        // outcome. Clearing reply_ keeps the timer lambda and the destructor from touching the
        // reply again.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    timer_->stop();
    QDialog::reject();
}

void TUpdaterForm::Fail(const QString &text)
{
    outcome_ = TOutcome::Failed;
    failure_ = text;
    timer_->stop();
    // Failure also closes with Accepted. CheckForUpdate reads Outcome(), not the dialog result.
    done(QDialog::Accepted);
}

void TUpdaterForm::Start()
{
    if (settings_.Host.isEmpty()) {
        Fail(Text(u"Сервер обновлений не задан в настройках программы («Инструменты → "
                  u"Настройки», раздел «Проверка обновлений»). Проверка обновлений не выполнена."));
        return;
    }
    const QUrl url = settings_.VersionUrl();
    // A host that cannot form a URL with a host part is rejected here, before any request is made.
    if (!url.isValid() || url.host().isEmpty()) {
        Fail(Text(u"Адрес сервера обновлений «%1» в настройках неверен. Проверка обновлений не "
                  u"выполнена.")
                 .arg(settings_.Host));
        return;
    }
    QNetworkRequest request(url);
    // Both the local cache attributes and the no-cache headers are set, so neither this side nor a
    // proxy on the way answers from a stored copy.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KV_UPDATER"));
    // Redirects are followed only to an equally safe scheme: HTTPS never turns into HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);

    connect(network_, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply *, QAuthenticator *auth) {
                // Offered once; a refusal ends as a failed check rather than a loop.
                if (authTried_ || settings_.User.isEmpty()) return;
                authTried_ = true;
                auth->setUser(settings_.User);
                auth->setPassword(settings_.Password);
            });

    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        // Only the remaining allowance is read. With 4000 bytes held, at most 96 more are taken.
        // Reaching the cap aborts the reply, and Finish still parses the bytes gathered.
        body_.append(reply_->read(BodyCap - body_.size()));
        if (body_.size() >= BodyCap && !capped_) {
            capped_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &TUpdaterForm::Finish);
    // The time-out runs from the moment the request is sent, for TimeoutMs from the settings.
    timer_->start(settings_.TimeoutMs);
}

void TUpdaterForm::Finish()
{
    QNetworkReply *reply = reply_;
    // reply_ is cleared first, so the timer and the destructor cannot abort a reply that has
    // already finished.
    reply_ = nullptr;
    reply->deleteLater();
    timer_->stop();
    // Data still buffered in the reply is taken here, within the same cap. After a capped abort
    // nothing more is read.
    if (!capped_) body_.append(reply->read(BodyCap - body_.size()));

    const QString host = settings_.VersionUrl().host();
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // "No answer" covers a time-out, or an error with no HTTP status at all. An abort caused by
    // the cap is excluded. An error that carries a status, such as 404, falls through to the
    // status check below.
    if (timedOut_ || (error != QNetworkReply::NoError && status == 0 && !capped_)) {
        if (error == QNetworkReply::SslHandshakeFailedError) {
            Fail(Text(u"Не удалось установить защищённое соединение с сервером %1: сертификат "
                      u"сервера не принят. Проверка обновлений не выполнена.")
                     .arg(host));
            return;
        }
        Fail(Text(u"Нет ответа от сервера ") + host +
             Text(u".\nПроверьте, установлено ли соединение с сетью Интернет."));
        return;
    }
    // Any status other than 200 is reported with its number, for example "ответ 404".
    if (status != 200) {
        Fail(Text(u"Сервер %1 не выдал сведения о версии (ответ %2). Проверка обновлений не "
                  u"выполнена.")
                 .arg(host)
                 .arg(status));
        return;
    }
    const std::optional<TVersionNumber> latest = ParseVersionLine(body_);
    if (!latest) {
        Fail(Text(u"Сервер %1 прислал неверные сведения о версии. Проверка обновлений не "
                  u"выполнена.")
                 .arg(host));
        return;
    }
    latest_ = QStringLiteral("%1.%2").arg(latest->Major).arg(latest->Minor);
    // Value puts the major part in the high 16 bits: 2.10 gives 131082 and 3.0 gives 196608, so a
    // minor part never outweighs a major one. An equal version counts as NotNewer.
    outcome_ = installed_.Value() < latest->Value() ? TOutcome::Newer : TOutcome::NotNewer;
    done(QDialog::Accepted);
}

void CheckForUpdate(QWidget *parent, const TUpdateSettings &settings, TVersionNumber installed)
{
    // exec blocks until Finish, Fail or reject closes the form. Only then is the outcome read.
    TUpdaterForm form(settings, installed, parent);
    form.exec();
    switch (form.Outcome()) {
    case TUpdaterForm::TOutcome::Cancelled:
        return;
    case TUpdaterForm::TOutcome::Failed: {
        // The texts carry the host from the settings: never interpreted as markup.
        QMessageBox box(QMessageBox::Warning, Title(), form.FailureText(), QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    case TUpdaterForm::TOutcome::NotNewer:
        QMessageBox::information(parent, Title(),
                                 Text(u"Более новой версии программы Korvan пока нет."));
        return;
    case TUpdaterForm::TOutcome::Newer: {
        QMessageBox box(QMessageBox::Question, Title(),
                        Text(u"Имеется обновленная версия программы Korvan (") + form.Latest() +
                            Text(u"). Открыть страницу загрузки?"),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // PageUrl keeps the page on the update host, so Yes opens only a page on that host.
        if (box.exec() == QMessageBox::Yes) QDesktopServices::openUrl(settings.PageUrl());
        return;
    }
    }
}

} // namespace korvan
