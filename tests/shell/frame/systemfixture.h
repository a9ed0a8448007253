/*
 * Builds, for tests, the pages on a simulated system the way the main window builds them, and lets
 * a test see what happened. The constructor resets the shared simulator with parsed options and
 * wires the device list to the link reader-writer, the scripted questions and the adapter's
 * message hook. It then creates the pages in a host and binds them, and the destructor undoes that
 * wiring. Reads asked for through the show context are logged before they are forwarded, so
 * ReadsOf can count them. Sent counts the requests the simulator received after the trace was
 * cleared at the end of construction.
 */
#pragma once

#include <deque>
#include <vector>

#include <QByteArray>
#include <QTest>

#include "buslink/adapter.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devicequestions.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "shell/frame/demopage.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "shell/frame/pageregistry.h"
#include "sim/simbackend.h"
#include "sim/simoptions.h"
#include "sim/simulator.h"

namespace korvan::test {

// Answers the device list's questions from a script (No when it runs out) and keeps them.
class TScriptedQuestions : public IDeviceQuestions
{
public:
    // Every question is logged before it is answered, so Asked also holds the ones answered No
    // after the script has run out.
    TQuestionAnswer Ask(const QString &text) override
    {
        Asked << text;
        if (Answers.empty()) return TQuestionAnswer::No;
        const TQuestionAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void Inform(const QString &text) override { Told << text; }

    // Consumed from the front, one answer per Ask.
    std::deque<TQuestionAnswer> Answers;
    QStringList Asked;
    QStringList Told;
};

// The pages wired as the main window wires them: the device list on the in-process simulated
// system (through the real adapter and link), the demonstration page created in a page host
// and bound, and a read action that records what it was asked to read.
class TSystemFixture
{
public:
    // Options use the simulator's option syntax, and the default turns broadcast and polling off.
    // Bad options end the run through qFatal. A demoPages value below 2 registers only the
    // standard demonstration page.
    explicit TSystemFixture(const QString &options = QStringLiteral("broadcast=0;poll=0"),
                            int demoPages = 1)
    {
        sim::RegisterSimBackend();
        Sim = &sim::Shared();
        sim::TSimOptions parsed;
        QString error;
        if (!sim::ParseSimOptions(options, parsed, &error))
            qFatal("bad simulator options: %s", qPrintable(error));
        Sim->Reset(parsed);
        Adapter.SetDescription(QStringLiteral("sim"));
        // Writes are committed, and RW may store the memories listed in StorableMemories.
        RW.Commits = true;
        RW.Memories = StorableMemories;
        Devices.SetRW(&RW);
        Devices.SetQuestions(&Questions);
        Devices.InstallMessageHook(Adapter);

        RegisterDemoPage(Registry);
        // Extra copies are registered as DemoPage2, DemoPage3 and so on, all on the demo page's
        // address. Demo(n) looks them up by the same names.
        for (int i = 2; i <= demoPages; ++i)
            Registry.Register(
                QStringLiteral("DemoPage%1").arg(i), TDemoPage::Address,
                [](QWidget *owner, std::uint8_t address) { return new TDemoPage(owner, address); });
        Host.resize(640, 900);
        // The pages must exist before Bind hands them the device list.
        Host.CreatePages(Registry, Qt::white);
        Host.Bind(Devices);

        // The address and memory kind are logged before ReadDevice is called. A read that throws
        // is therefore still counted by ReadsOf.
        Context.Read = [this](TLanDevice &device, TMemoryLocation kind) {
            Reads.push_back({device.Addr(), kind});
            Devices.ReadDevice(&device, MemoryBit(kind));
        };
        // Only counts failures; the exception itself is dropped.
        Context.Failed = [this](const std::exception &) { ++Failures; };
        // Clearing the trace last keeps the constructor's own traffic out of Sent.
        Sim->ClearTrace();
    }

    ~TSystemFixture()
    {
        // Undoes the constructor's wiring: the hook and the reader-writer first, then the link.
        Adapter.SetMessageHook(nullptr);
        Devices.SetRW(nullptr);
        Adapter.Disconnect();
    }

    TKVFrame *Demo(int n = 1) const
    {
        return Host.Page(n == 1 ? QLatin1String(TDemoPage::ComponentName)
                                : QStringLiteral("DemoPage%1").arg(n));
    }
    template <class T> T *Control(const char *name, int page = 1) const
    {
        return Demo(page)->findChild<T *>(QLatin1String(name));
    }
    // Shows the page with the fixture's context, so the page's read requests land in Reads.
    bool Show(int page = 1) { return Host.ShowPage(Demo(page)->objectName(), Context); }

    TDeviceMemoryItem *Item(int address, TMemoryLocation id) const
    {
        return Devices.ItemByAddr(address, id);
    }
    // Memory location ids are cast straight to simulator memory kinds. QByteArray::mid returns
    // fewer than count bytes when the range runs past the end.
    QByteArray Module(int address, TMemoryLocation id, int from, int count) const
    {
        return Sim->Memory(address, static_cast<sim::TSimMem>(id)).mid(from, count);
    }
    // Requests the program sent to a module with a command, since the last ClearTrace.
    int Sent(int address, int cmd) const
    {
        int n = 0;
        for (const TLanMsg &m : Sim->ReceivedMessages())
            if (m.Dst == address && m.Cmd == cmd) ++n;
        return n;
    }
    int ReadsOf(int address, TMemoryLocation kind) const
    {
        int n = 0;
        for (const auto &[a, k] : Reads)
            if (a == address && k == kind) ++n;
        return n;
    }

    sim::TSimulator *Sim = nullptr;
    TAdapter Adapter;
    // Members are built in declaration order, so Adapter already exists when RW is constructed
    // from it.
    TLanRW RW{&Adapter};
    TLanDevices Devices;
    TScriptedQuestions Questions;
    TPageRegistry Registry;
    TPageHost Host;
    TShowContext Context;
    std::vector<std::pair<int, TMemoryLocation>> Reads;
    int Failures = 0;
};

} // namespace korvan::test
