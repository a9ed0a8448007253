/*
 * Builds the pages as the main window wires them and drives them against korvan-sim. TCountingRW
 * sits between the device list and the adapter and records every block read, block written and
 * finish call so checks can count bus traffic. TPagesFixture's constructor points the device list
 * at that channel and at TNoQuestions, creates and shows every registered page, and starts a timer
 * that sends the adapter's queued messages. Start launches the simulator, creates the adapter
 * once, hands it to the channel and the message hook, then binds the pages on the first call. The
 * helpers below it inspect and change the simulator's memories through its text commands.
 */
#pragma once

// The pages as the main window wires them, against korvan-sim on a pseudo-terminal: the
// adapter on its serial backend, the bus channel, the device list, and every page of the
// pages library created in a page host and bound.

#include <memory>
#include <vector>

#include <QTimer>
#include <QtTest>

#include "buslink/adapter.h"
#include "devmem/devicememoryitem.h"
#include "devmem/devicequestions.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/lanrw.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "shell/frame/pageregistry.h"
#include "sim/simprocess.h"

namespace korvan::test {

// The bus channel, counting what it moves for the checks.
class TCountingRW : public TLanRW
{
public:
    struct TBlock
    {
        int Device;
        int Mem;
        int Address;
        int Count;
        bool operator==(const TBlock &) const = default;
    };

    using TLanRW::TLanRW;

    void Read(int address, int count, std::uint8_t *buffer) override
    {
        // Tags the block with the address of the device and the memory ID of the item being
        // served, so Device() and Item() must be set whenever the channel reads or writes.
        Reads.push_back({Device()->Addr(), Item()->MemID(), address, count});
        TLanRW::Read(address, count, buffer);
    }
    void Write(int address, int count, const std::uint8_t *buffer) override
    {
        Writes.push_back({Device()->Addr(), Item()->MemID(), address, count});
        TLanRW::Write(address, count, buffer);
    }
    void Finish() override
    {
        ++Finishes;
        TLanRW::Finish();
    }
    int ReadsOf(int device, int mem) const
    {
        int n = 0;
        for (const TBlock &b : Reads)
            n += b.Device == device && b.Mem == mem;
        return n;
    }
    void Clear()
    {
        Reads.clear();
        Writes.clear();
        Finishes = 0;
    }

    std::vector<TBlock> Reads;
    std::vector<TBlock> Writes;
    int Finishes = 0;
};

// Answers every question with No and keeps them.
class TNoQuestions : public IDeviceQuestions
{
public:
    TQuestionAnswer Ask(const QString &text) override
    {
        Asked << text;
        return TQuestionAnswer::No;
    }
    void Inform(const QString &text) override { Told << text; }
    QStringList Asked;
    QStringList Told;
};

inline QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

class TPagesFixture
{
public:
    static constexpr int Main = 2;

    TPagesFixture()
    {
        // The channel is configured before the device list is given it, so the list never sees it
        // half set up.
        RW.Commits = true;
        RW.Memories = StorableMemories;
        Devices.SetRW(&RW);
        Devices.SetQuestions(&Questions);
        Window.resize(700, 900);
        Host = new TPageHost(&Window);
        Host->resize(700, 900);
        RegisterPages(Registry);
        Host->CreatePages(Registry, QColor(0xF0, 0xF0, 0xF0));
        Window.show();
        // The paced send queue (the message memories' polls) goes out as the main window's
        // memory-update timer sends it.
        Pump.setInterval(50);
        // Sends only while an adapter exists and is connected; an exception from the send is
        // dropped so the timer keeps firing on later ticks.
        QObject::connect(&Pump, &QTimer::timeout, [this] {
            if (Adapter && Adapter->IsConnected()) {
                try {
                    Adapter->SendNextQueued();
                } catch (const std::exception &) {
                }
            }
        });
        Pump.start();
    }

    ~TPagesFixture()
    {
        // The timer stops first so its lambda cannot reach the adapter during teardown; the hook
        // is cleared and the channel detached before the link closes.
        Pump.stop();
        if (Adapter) {
            Adapter->SetMessageHook(nullptr);
            Devices.SetRW(nullptr);
            Adapter->Disconnect();
        }
    }

    // Starts korvan-sim (no live traffic of its own) and connects to it; the pages are bound
    // on the first start.
    bool Start(const QStringList &arguments = {})
    {
        Sim = std::make_unique<sim::TSimProcess>();
        QString error;
        // These arguments come first, and the caller's arguments are appended after them.
        QStringList args = {QStringLiteral("--broadcast"), QStringLiteral("0"),
                            QStringLiteral("--poll"), QStringLiteral("0")};
        args << arguments;
        if (!Sim->Start(args, &error)) {
            qWarning("korvan-sim: %s", qPrintable(error));
            return false;
        }
        // The adapter and its message hook are set up once and reused when Start runs again after
        // Stop.
        if (!Adapter) {
            Adapter = std::make_unique<TAdapter>();
            RW.SetAdapter(Adapter.get());
            Devices.InstallMessageHook(*Adapter);
        }
        Adapter->SetDescription(Sim->DevicePath());
        // Returns false when the adapter is not connected after its description is set to the
        // simulator's device path.
        if (!Adapter->IsConnected()) return false;
        // Binding happens once, so a restart keeps the existing bindings.
        if (!bound_) {
            Host->Bind(Devices);
            bound_ = true;
        }
        return true;
    }

    // Stops korvan-sim (which saves its state file, if it has one).
    int Stop()
    {
        // The adapter disconnects before the simulator process is stopped; the returned value is
        // the simulator's exit code.
        Adapter->Disconnect();
        const int code = Sim->Stop();
        Sim.reset();
        return code;
    }

    QString Command(const QString &line) { return Sim->Command(line); }
    // Bytes of a module memory ("int", "ext", "ram", "flash").
    QByteArray Memory(int address, const char *mem, int offset, int count)
    {
        const QString reply = Command(QStringLiteral("mem %1 %2 %3 %4")
                                          .arg(address)
                                          .arg(QLatin1String(mem))
                                          .arg(offset)
                                          .arg(count));
        // Any reply without the "ok " prefix gives an empty array; "ok 0a0b" gives the two bytes
        // 0x0A and 0x0B.
        if (!reply.startsWith(QLatin1String("ok "))) return {};
        return QByteArray::fromHex(reply.mid(3).toLatin1());
    }
    // Reads one byte of the main unit's "ext" memory, cast through uint8_t so the result is 0 to
    // 255.
    int Byte(int offset) { return static_cast<std::uint8_t>(Memory(Main, "ext", offset, 1).at(0)); }
    bool Set(int address, const char *mem, int offset, const QByteArray &bytes)
    {
        // Bytes go as hex: {0x01, 0xFF} at offset 10 becomes "set 2 ext 10 01ff"; only the exact
        // reply "ok" counts as success.
        return Command(QStringLiteral("set %1 %2 %3 %4")
                           .arg(address)
                           .arg(QLatin1String(mem))
                           .arg(offset)
                           .arg(QString::fromLatin1(bytes.toHex()))) == QLatin1String("ok");
    }
    bool SetByte(int offset, int value)
    {
        return Set(Main, "ext", offset, QByteArray(1, static_cast<char>(value)));
    }
    int FinishCount(int address)
    {
        const QString reply = Command(QStringLiteral("finish %1").arg(address));
        // Gives -1 when the reply lacks the "ok " prefix.
        return reply.startsWith(QLatin1String("ok ")) ? reply.mid(3).toInt() : -1;
    }

    TKVFrame *Show(const QString &page)
    {
        // Gives nullptr when the host cannot show the page.
        if (!Host->ShowPage(page)) return nullptr;
        return Host->Page(page);
    }
    template <class T> T *Find(const QString &page, const char *name)
    {
        TKVFrame *frame = Host->Page(page);
        return frame ? frame->findChild<T *>(QLatin1String(name)) : nullptr;
    }

    TLanDevice *MainUnit() const { return Devices.DeviceByAddr(Main); }
    TDeviceMemoryItem *Settings() const { return Devices.ItemByAddr(Main, mlExt); }
    // Writing covers all storable memories, while Read and Defaults act on the "ext" memory alone.
    void Write() { Devices.WriteDevice(MainUnit(), StorableMemories); }
    void Read() { Devices.ReadDevice(MainUnit(), MemoryBit(mlExt)); }
    void Defaults() { Devices.ResetDevice(MainUnit(), MemoryBit(mlExt)); }

    std::unique_ptr<sim::TSimProcess> Sim;
    std::unique_ptr<TAdapter> Adapter;
    // Starts with no adapter; Start supplies one.
    TCountingRW RW{nullptr};
    TLanDevices Devices;
    TNoQuestions Questions;
    TPageRegistry Registry;
    QWidget Window;
    TPageHost *Host = nullptr;
    QTimer Pump;

private:
    bool bound_ = false;
};

} // namespace korvan::test
