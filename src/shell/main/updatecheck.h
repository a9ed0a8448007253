#pragma once

#include <optional>

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QUrl>

#include "shell/aux/funcvalues.h"

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace korvan {

class TRegDef;

// Where the update check asks. Everything comes from the settings; the password is never
// written to a log or a message.
struct TUpdateSettings : TUpdateValues
{
    TUpdateSettings() = default;
    explicit TUpdateSettings(const TUpdateValues &values) : TUpdateValues(values) {}

    static TUpdateSettings Load(const TRegDef &reg);
    void Save(TRegDef &reg) const;
    QUrl VersionUrl() const;
    QUrl PageUrl() const;
};

struct TVersionNumber
{
    int Major = 0;
    int Minor = 0;
    quint32 Value() const { return quint32(Major) * 65536u + quint32(Minor); }
};

// The program's own build version.
TVersionNumber BuildVersion();
// The version file's first line as major.minor, each 0..65535; nothing for anything else.
std::optional<TVersionNumber> ParseVersionLine(const QByteArray &body);

// The waiting window "Проверка обновлений": asks the server for the version file once, with
// a Cancel button and a time-out, and closes itself with the outcome.
class TUpdaterForm : public QDialog
{
    Q_OBJECT

public:
    enum class TOutcome { Newer, NotNewer, Failed, Cancelled };

    TUpdaterForm(const TUpdateSettings &settings, TVersionNumber installed,
                 QWidget *parent = nullptr);
    ~TUpdaterForm() override;

    TOutcome Outcome() const { return outcome_; }
    // The latest version as parsed (plain text), when there is one.
    QString Latest() const { return latest_; }
    QString FailureText() const { return failure_; }

    // The largest part of the version file that is read.
    static constexpr int BodyCap = 4096;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Start();
    void Finish();
    void Fail(const QString &text);

    TUpdateSettings settings_;
    TVersionNumber installed_;
    QNetworkAccessManager *network_ = nullptr;
    QNetworkReply *reply_ = nullptr;
    QTimer *timer_ = nullptr;
    QByteArray body_;
    bool started_ = false;
    bool timedOut_ = false;
    bool capped_ = false;
    bool authTried_ = false;
    TOutcome outcome_ = TOutcome::Cancelled;
    QString latest_;
    QString failure_;
};

// The whole command: the waiting window, then the question (opening the download page on
// Yes) or the information or failure message.
void CheckForUpdate(QWidget *parent, const TUpdateSettings &settings, TVersionNumber installed);

} // namespace korvan
