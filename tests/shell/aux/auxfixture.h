#pragma once

#include <QTest>

#include "buslink/adapter.h"
#include "buslink/noticelist.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "sim/simbackend.h"
#include "sim/simoptions.h"
#include "sim/simulator.h"

namespace korvan::test {

// The adapter, bus channel and device list wired as the main window wires them, on the
// in-process simulated system ("sim" description) with the whole catalogue on the bus.
class TAuxFixture
{
public:
    explicit TAuxFixture(const QString &options = QStringLiteral("broadcast=0;poll=0"))
    {
        sim::RegisterSimBackend();
        Sim = &sim::Shared();
        sim::TSimOptions parsed;
        QString error;
        if (!sim::ParseSimOptions(options, parsed, &error))
            qFatal("bad simulator options: %s", qPrintable(error));
        Sim->Reset(parsed);
        Adapter.SetDescription(QStringLiteral("sim"));
        RW.Commits = true;
        RW.Memories = StorableMemories;
        Devices.SetRW(&RW);
        Devices.InstallMessageHook(Adapter);
        Sim->ClearTrace();
    }
    ~TAuxFixture()
    {
        Adapter.SetMessageHook(nullptr);
        Devices.SetRW(nullptr);
        Adapter.Disconnect();
    }

    TNoticeList &Log() { return *static_cast<TNoticeList *>(Adapter.Logger()); }
    TLanDevice *Device(int address) const { return Devices.DeviceByAddr(address); }

    sim::TSimulator *Sim = nullptr;
    TAdapter Adapter;
    TLanRW RW{&Adapter};
    TLanDevices Devices;
};

} // namespace korvan::test
