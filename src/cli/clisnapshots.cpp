// korvan-cli: the snapshots taken before writes, listing them and writing one back.

#include <QFileInfo>

#include "cliapp.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devmemerrors.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "devmem/snapshots.h"
#include "devmem/writejob.h"

namespace korvan {

// Prints one tab-separated line per snapshot the store lists (time to the second, module, byte
// count, file path) and talks to nothing on the bus.
int TCliApp::Snapshots(const QStringList &args)
{
    if (!args.isEmpty()) return Usage(QStringLiteral("snapshots takes no options"));
    const TSnapshots snapshots;
    for (const TSnapshotInfo &info : snapshots.List())
        out_ << info.Time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t' << info.Module
             << '\t' << info.Bytes << '\t' << info.Path << '\n';
    out_.flush();
    return Ok;
}

// Writes a snapshot back through the same path as write. With no argument it uses the newest
// snapshot, otherwise the one named. --allow-model-change sets the flag the header ties to the
// main unit's model byte.
int TCliApp::Restore(const QStringList &args)
{
    QString path;
    for (const QString &a : args) {
        if (a == QLatin1String("--allow-model-change"))
            allowModelChange_ = true;
        else if (a.startsWith(QLatin1String("--")))
            return Usage(QStringLiteral("unknown option %1").arg(a));
        else if (!path.isEmpty())
            return Usage(QStringLiteral("restore takes at most one snapshot"));
        else
            path = a;
    }
    // With no path the store's last snapshot is used. An empty answer means there are none, so the
    // run fails before any bus work and names the default folder.
    if (path.isEmpty()) {
        path = TSnapshots().Last();
        if (path.isEmpty())
            return Fail(QString::fromUtf16(u"снимков нет: %1").arg(TSnapshots::DefaultFolder()));
    }
    // The whole snapshot is checked before anything is written.
    TLanDevices catalogue;
    std::vector<TSnapshotMemory> memories;
    // A load error becomes a failure whose CRLF breaks are indented under the message, followed by
    // a note that nothing was written.
    try {
        memories = TSnapshots::Load(path, catalogue);
    } catch (const EFile &e) {
        return Fail(QString(e.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n  ")) +
                    QString::fromUtf16(u"\n  ничего не записано"));
    }
    std::vector<TWritePlan> plans;
    // Each loaded memory becomes one plan with its bytes and ranges. Total is the sum of the range
    // counts: ranges of 16 and 8 bytes give a Total of 24.
    for (const TSnapshotMemory &m : memories) {
        TWritePlan plan{m.Item, {}, m.Bytes, 0};
        for (const auto &[address, count] : m.Ranges) {
            plan.Ranges.push_back({address, count});
            plan.Total += count;
        }
        plans.push_back(std::move(plan));
    }
    err_ << QString::fromUtf16(u"восстанавливается снимок %1").arg(path) << Qt::endl;
    // An empty module list hands every plan to WritePlans.
    return WritePlans(plans, {});
}

} // namespace korvan
