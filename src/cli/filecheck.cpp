/*
 * Builds the list of problems for a configuration file. It starts with the file's own check
 * against the catalogue. Then, for each catalogue module that has a section in the file, it
 * reports every storable memory the file holds whose chunk keys are not all present. A memory is
 * exempt when the section's comments carry its partial mark.
 */
#include "filecheck.h"

#include "devmem/devicememoryitem.h"
#include "devmem/filerw.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

namespace korvan {

QStringList CheckConfigFile(TFileRW &file, const TLanDevices &catalogue)
{
    file.Check(catalogue);
    QStringList problems = file.Problems();
    for (int i = 0; i < catalogue.Count(); ++i) {
        const TLanDevice *device = catalogue.Device(i);
        const QString section = device->Name();
        if (!file.HasSection(section)) continue;
        for (int j = 0; j < device->Count(); ++j) {
            const TDeviceMemoryItem *item = device->Item(j);
            if (!InMemorySet(StorableMemories, item->MemID()) || !file.HoldsItem(item)) continue;
            // The partial mark is looked for in the section's comments without regard to letter
            // case.
            if (file.Ini().Comments(section).contains(TFileRW::PartialMark(item->Name()),
                                                      Qt::CaseInsensitive))
                continue;
            // A whole image has every chunk; without one, its bytes would read as 00.
            QStringList missing;
            // Chunk numbers run from 0 while chunk × ChunkSize stays below capacity. A capacity of
            // two and a half chunks therefore needs keys ending 0, 1 and 2.
            for (int chunk = 0; chunk * TFileRW::ChunkSize < item->Capacity(); ++chunk) {
                const QString key = item->Name() + QString::number(chunk);
                if (!file.Ini().Value(section, key)) missing << key;
            }
            if (!missing.isEmpty())
                problems << QString::fromUtf16(u"[%1] %2: неполный образ, нет %3")
                                .arg(section, item->Name(), missing.join(QStringLiteral(", ")));
        }
    }
    return problems;
}

} // namespace korvan
