#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace korvan {

class TAdapter;
class TLanDevice;
class TLanDevices;
class TLanRW;
struct TWritePlan;

// korvan-cli: service work and scripting on the bus without the window.
//   korvan-cli [--adapter DESC] COMMAND [OPTIONS]
// Exit status: 0 done, 1 failed, 2 usage error, 130 a write stopped by a signal.
class TCliApp
{
public:
    enum Status { Ok = 0, Failed = 1, UsageError = 2, Interrupted = 130 };

    TCliApp(QTextStream &out, QTextStream &err);
    ~TCliApp();

    // Runs one command line (without the program name).
    int Run(const QStringList &args);

    static QString UsageText();
    // A module of the catalogue by bus address or name (any letter case); nullptr when none.
    static TLanDevice *FindModule(TLanDevices &devices, const QString &text);

private:
    int Usage(const QString &message);
    int Fail(const QString &message);
    bool OpenAdapter();
    void OpenDevices();

    int Modules();
    int Read(const QStringList &args);
    int Write(const QStringList &args);
    // Writes the plans to their modules (or to those named) through the memory layer's write
    // job: each pass snapshotted first, finished, read back and compared; one line per module
    // on stdout. SIGINT and SIGTERM stop it between blocks (exit 130).
    int WritePlans(std::vector<TWritePlan> &plans, const QStringList &moduleArgs);
    int Restore(const QStringList &args);
    int Snapshots(const QStringList &args);
    int Monitor(const QStringList &args);
    int Decode(const QStringList &args);
    int Send(const QStringList &args);
    // Firmware through the boot loader: 0 every record answered, 1 stopped, 2 file refused.
    int Upload(const QStringList &args);

    // The module's version as text; nothing when it did not answer.
    std::optional<QString> VersionText(int address);
    // Progress of one memory on stderr.
    void ShowProgress(const QString &name, int done, int total);
    // Ends a progress line cut short by a failure.
    void BreakProgressLine();

    QTextStream &out_;
    QTextStream &err_;
    QString description_;
    bool errIsTerminal_;
    // write and restore may change the main unit's model byte only when asked to.
    bool allowModelChange_ = false;
    std::unique_ptr<TAdapter> adapter_;
    std::unique_ptr<TLanRW> rw_;
    std::unique_ptr<TLanDevices> devices_;
};

} // namespace korvan
