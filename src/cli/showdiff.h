#pragma once

#include <functional>
#include <memory>

#include <QStringList>
#include <QTextStream>

namespace korvan {

class TAdapter;
class TDeviceMemoryItem;
class TLanDevice;
class TLanDevices;
class TLanRW;
struct TMemoryImage;

// korvan-cli's show and diff: the settings of configuration files and of the modules, by
// name, as the settings catalogue describes them and the pages show them.
//
//   show [FILE] [--module M]...   one line per setting on each page that shows it:
//                                 module, page, category, setting, value, state
//                                 (default, set or locked), tab-separated
//   diff A [B] [--module M]...    one line per setting whose values differ (module, page,
//                                 category, setting, value in A, value in B), then one line per
//                                 memory whose bytes outside every setting differ (module,
//                                 memory, count); without B, A is compared with the modules
class TShowDiff
{
public:
    // Opens the adapter when a command needs the modules; nullptr when that failed (and was
    // reported).
    using TOpenAdapter = std::function<TAdapter *()>;

    TShowDiff(QTextStream &out, QTextStream &err, TOpenAdapter openAdapter);
    ~TShowDiff();

    // Exit status: 0 done, 1 failed, 2 usage error.
    int Show(const QStringList &args);
    // Exit status as diff's: 0 no differences, 1 differences, 2 usage error or failure.
    int Diff(const QStringList &args);

private:
    struct TArgs;

    // False with the exit status when the arguments are wrong or a file is missing.
    bool Parse(const QStringList &args, int maxFiles, TArgs &parsed, int &status);
    int UsageError(const QString &message);
    void Report(const QString &message);
    // The bus channel and the device list on the adapter; false when the adapter is missing.
    bool OpenModules();
    // The chosen modules that answer and grant access; an explicitly chosen one that does
    // not is a failure (reported, false).
    bool CheckModule(TLanDevice &device, bool chosen, bool &skip);
    // The whole memory, or only the bytes from `first` up to `end` (the image holds no other).
    TMemoryImage ReadModule(TDeviceMemoryItem &item, int first = 0, int end = -1);

    QTextStream &out_;
    QTextStream &err_;
    TOpenAdapter openAdapter_;
    std::unique_ptr<TLanRW> rw_;
    std::unique_ptr<TLanDevices> devices_;
};

} // namespace korvan
