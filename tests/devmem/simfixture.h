/*
 * Wires a device list, a bus read-writer, scripted questions and test controls to the shared
 * in-process simulator through the real adapter. Construction resets the simulator with the parsed
 * options and clears its trace, so Sent reports only traffic caused by the test. The helpers then
 * read back both the simulator's module memory and the device list's image, so the two can be
 * compared.
 */
#pragma once

#include <memory>
#include <vector>

#include <QTest>

#include "bound/testcontrol.h"
#include "buslink/adapter.h"
#include "buslink/adaptertexts.h"
#include "buslink/noticelist.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "sim/simbackend.h"
#include "sim/simoptions.h"
#include "sim/simulator.h"
#include "testquestions.h"

namespace korvan::test {

inline sim::TSimMem SimMem(TMemoryLocation id)
{
    // Converts by numeric value only, so each memory location must carry the same value in the
    // simulator's enumeration.
    return static_cast<sim::TSimMem>(id);
}

// The device list wired as the main window wires it, on the in-process simulated system
// reached through the real adapter and link ("sim" description).
class TSimFixture
{
public:
    explicit TSimFixture(const QString &options = QStringLiteral("broadcast=0;poll=0"))
    {
        sim::RegisterSimBackend();
        Sim = &sim::Shared();
        sim::TSimOptions parsed;
        QString error;
        // Options that fail to parse abort the whole test run through qFatal rather than letting
        // it run on a default simulator.
        if (!sim::ParseSimOptions(options, parsed, &error))
            qFatal("bad simulator options: %s", qPrintable(error));
        Sim->Reset(parsed);
        Adapter.SetDescription(QStringLiteral("sim"));
        Devices.SetRW(&RW);
        Devices.SetQuestions(&Questions);
        Devices.InstallMessageHook(Adapter);
        RW.Commits = true;
        RW.Memories = StorableMemories;
        // Cleared last, so messages sent while wiring the fixture are not reported by Sent.
        Sim->ClearTrace();
    }
    ~TSimFixture()
    {
        // The hook is removed first. Controls are released before the device list loses its
        // read-writer, and the adapter disconnects last.
        Adapter.SetMessageHook(nullptr);
        Controls.clear();
        Devices.SetRW(nullptr);
        Adapter.Disconnect();
    }

    TNoticeList &Log() { return *static_cast<TNoticeList *>(Adapter.Logger()); }
    // Bus messages the program sent since the last ClearTrace.
    std::vector<TLanMsg> Sent() const { return Sim->ReceivedMessages(); }
    std::vector<TLanMsg> Sent(int cmd) const
    {
        std::vector<TLanMsg> out;
        for (const TLanMsg &m : Sim->ReceivedMessages())
            if (m.Cmd == cmd) out.push_back(m);
        return out;
    }
    QByteArray Module(int address, TMemoryLocation id, int from, int count) const
    {
        // QByteArray::mid returns fewer bytes when the range runs past the end of the module's
        // memory.
        return Sim->Memory(address, SimMem(id)).mid(from, count);
    }
    TDeviceMemoryItem *Item(int address, TMemoryLocation id) const
    {
        return Devices.ItemByAddr(address, id);
    }
    QByteArray Image(int address, TMemoryLocation id, int from, int count) const
    {
        // No bounds check: the item must exist for this address and location, and from plus count
        // must lie within its image.
        const auto &image = Item(address, id)->Image();
        return QByteArray(reinterpret_cast<const char *>(image.data()) + from, count);
    }

    // A test control bound through the device list.
    TTestControl &Control(std::uint8_t address, TMemoryLocation id, int addr, TDataType type,
                          int maxVal = 0, TStartBit bit = sb0)
    {
        // Names run kv0, kv1, and so on by position, so each control in one fixture gets a
        // distinct name.
        Controls.push_back(
            std::make_unique<TTestControl>(QStringLiteral("kv%1").arg(Controls.size())));
        TTestControl &c = *Controls.back();
        Bind(c, address, id, addr, type, bit, maxVal);
        Devices.BindControl(&c);
        return c;
    }

    sim::TSimulator *Sim = nullptr;
    TAdapter Adapter;
    // Declared after Adapter, which must already be constructed when RW takes its address.
    TLanRW RW{&Adapter};
    TLanDevices Devices;
    TTestQuestions Questions;
    std::vector<std::unique_ptr<TTestControl>> Controls;
};

inline QByteArray DataOf(const TLanMsg &msg)
{
    return QByteArray(reinterpret_cast<const char *>(msg.Data.data()), msg.DataLen);
}

} // namespace korvan::test
