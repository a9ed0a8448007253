// The main unit's assignment bytes in the settings lists: the text of each function's byte by
// the board of the settings memory's configuration byte, the set the board does not use, the
// flash memory's bytes on the settings memory's board, and the factory assignments.

#include <QtTest>

#include "catalogue/assignmenttexts.h"
#include "catalogue/catalogue.h"
#include "catalogue/iomodel.h"

using namespace korvan;
using namespace korvan::io;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// A memory in which every function is unassigned, with the board at byte 0 of the settings
// memory.
TMemoryImage Unassigned(TMemoryLocation mem, std::uint8_t config)
{
    TMemoryImage image;
    image.Bytes.assign(mem == mlFlash ? 65536 : 1024, 0);
    for (int id = 1; id <= InputTaskCount; ++id)
        image.Bytes[std::size_t(InputByteAddress(id, mem))] = InputUnassigned;
    if (mem == mlExt) image.Bytes[0] = config;
    return image;
}

// The catalogue's row of a function's byte.
const TControlRow &RowAt(TMemoryLocation mem, int address)
{
    for (const TSetting *s : TCatalogue::Program().SettingsOf(2, mem)) {
        if (s->Addr() == address) return s->Row();
    }
    qFatal("no setting at %d", address);
}

struct TBytes
{
    TMemoryImage Ext;
    TMemoryImage Flash;
    TOtherMemory Other() const
    {
        return [this](TMemoryLocation mem) { return mem == mlExt ? &Ext : &Flash; };
    }
};

} // namespace

class TstAssignmentTexts : public QObject
{
    Q_OBJECT

private slots:
    // One function's byte on each board: the pin, the drive of layout A's paired pins, an
    // input's polarity and trigger where they can be chosen, a code of no output, and the set
    // the board does not use.
    void texts_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("B hidden LED") << 0x20 << false << false << 1 << 0x2A << U(u"LED");
        QTest::newRow("B both sides") << 0x20 << false << false << 2 << 0x4A << U(u"9+7.о");
        QTest::newRow("B relay") << 0x20 << false << false << 10 << 0x18 << U(u"MR");
        QTest::newRow("B unassigned") << 0x20 << false << false << 2 << 0x00 << U(u"не назначен");
        QTest::newRow("B code of no output")
            << 0x20 << false << false << 2 << 0x37 << U(u"не назначен");
        QTest::newRow("C pager") << 0x00 << false << false << 7 << 0x8E << U(u"12.о");
        QTest::newRow("C opt siren relay") << 0x02 << false << false << 15 << 0xF8 << U(u"MV1");
        QTest::newRow("A unlock plus")
            << 0x04 << true << false << 5 << 0xAC << U(u"9.о (выход на отпирание замков +)");
        QTest::newRow("A unlock minus")
            << 0x04 << true << false << 5 << 0x6C << U(u"9.о (выход на отпирание замков -)");
        QTest::newRow("A settings memory unused")
            << 0x04 << false << false << 2 << 0x4A << U(u"не используется");
        QTest::newRow("B flash unused")
            << 0x20 << true << false << 2 << 0x8C << U(u"не используется");
        QTest::newRow("B doors closing")
            << 0x20 << false << true << 1 << 0x24 << U(u"4.о, отрицательный, при замыкании");
        QTest::newRow("B hood positive, opening")
            << 0x20 << false << true << 3 << 0x16 << U(u"5.о, положительный, при размыкании");
        QTest::newRow("C hidden button")
            << 0x00 << false << true << 5 << 0x0A << U(u"pin, отрицательный, при размыкании");
        QTest::newRow("A trunk opening")
            << 0x04 << true << true << 2 << 0xE2 << U(u"5.о, отрицательный, при размыкании");
        QTest::newRow("A trunk positive")
            << 0x04 << true << true << 2 << 0x6A << U(u"5.о, положительный, при замыкании");
        QTest::newRow("A input unassigned")
            << 0x04 << true << true << 2 << 0xFF << U(u"не назначен");
    }
    void texts()
    {
        QFETCH(int, config);
        QFETCH(bool, flash);
        QFETCH(bool, input);
        QFETCH(int, task);
        QFETCH(int, value);
        TBytes bytes{Unassigned(mlExt, std::uint8_t(config)),
                     Unassigned(mlFlash, std::uint8_t(config))};
        const TMemoryLocation mem = flash ? mlFlash : mlExt;
        const int address = input ? InputByteAddress(task, mem) : OutputByteAddress(task, mem);
        (flash ? bytes.Flash : bytes.Ext).Bytes[std::size_t(address)] = std::uint8_t(value);
        const TSetting *setting = TCatalogue::Program().Find(
            input ? u"MainInputs" : u"MainOutputs", QLatin1String(RowAt(mem, address).Name));
        QVERIFY(setting);
        QTEST(setting->Value(flash ? bytes.Flash : bytes.Ext, bytes.Other()).Text, "text");

        // The page's model says the same after loading the bytes.
        TIoModel model;
        model.LoadConfig(std::uint8_t(config));
        if (model.AssignmentMemory() == mem)
            QVERIFY(model.LoadByte(mem, address, std::uint8_t(value), false));
        QTEST(model.AssignmentText(mem, address), "text");
    }

    // Functions on one input share its polarity and trigger bits: the function loaded last (at
    // the higher address) decides, as on the inputs page.
    void inputSharedByTwoFunctions()
    {
        TBytes bytes{Unassigned(mlExt, 0x20), Unassigned(mlFlash, 0x20)};
        bytes.Ext.Bytes[std::size_t(InputByteAddress(InTaskDoor, mlExt))] = 0x24;
        bytes.Ext.Bytes[std::size_t(InputByteAddress(6, mlExt))] = 0x26;
        for (int task : {int(InTaskDoor), 6}) {
            const TControlRow &row = RowAt(mlExt, InputByteAddress(task, mlExt));
            QCOMPARE(AssignmentMemoryText(row, bytes.Ext, bytes.Other()),
                     U(u"4.о, отрицательный, при размыкании"));
        }
    }

    // The flash memory's bytes are told on the board of the settings memory; without its
    // configuration byte the board is not known.
    void flashNeedsTheSettingsMemory()
    {
        TBytes bytes{Unassigned(mlExt, 0x04), Unassigned(mlFlash, 0x04)};
        const int address = OutputByteAddress(2, mlFlash);
        bytes.Flash.Bytes[std::size_t(address)] = 0x8C;
        const TControlRow &row = RowAt(mlFlash, address);
        QCOMPARE(AssignmentMemoryText(row, bytes.Flash, bytes.Other()), U(u"16.о"));
        QCOMPARE(AssignmentMemoryText(row, bytes.Flash, {}), U(u"схема платы не известна"));
        bytes.Ext.Held.assign(bytes.Ext.Bytes.size(), true);
        bytes.Ext.Held[0] = false;
        QCOMPARE(AssignmentMemoryText(row, bytes.Flash, bytes.Other()),
                 U(u"схема платы не известна"));
        QCOMPARE(AssignmentDefaultText(row, bytes.Flash, bytes.Other()),
                 U(u"схема платы не известна"));
    }

    // Factory assignments are the board's: the hood lock on the siren-option relays or on SRH,
    // an input with its polarity and trigger cleared, none for a function without a default.
    void defaults_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("text");
        QTest::newRow("B LED") << 0x20 << false << false << 1 << U(u"LED");
        QTest::newRow("C LED") << 0x00 << false << false << 1 << U(u"LED");
        QTest::newRow("A hood lock") << 0x04 << true << false << 15 << U(u"SRH1");
        QTest::newRow("A opt hood lock") << 0x06 << true << false << 15 << U(u"MV1");
        QTest::newRow("C starter") << 0x00 << false << false << 13 << U(u"10.о");
        QTest::newRow("B program 1") << 0x20 << false << false << 18 << U(u"не назначен");
        QTest::newRow("A settings memory") << 0x04 << false << false << 2 << U(u"не используется");
        QTest::newRow("B hood") << 0x20 << false << true << 3
                                << U(u"5.о, отрицательный, при замыкании");
        QTest::newRow("C charge") << 0x00 << false << true << 8 << U(u"не назначен");
    }
    void defaults()
    {
        QFETCH(int, config);
        QFETCH(bool, flash);
        QFETCH(bool, input);
        QFETCH(int, task);
        // The bytes in the memory do not matter, only the board.
        TBytes bytes{Unassigned(mlExt, std::uint8_t(config)),
                     Unassigned(mlFlash, std::uint8_t(config))};
        std::fill(bytes.Flash.Bytes.begin() + 62464, bytes.Flash.Bytes.begin() + 62733, 0x8C);
        const TMemoryLocation mem = flash ? mlFlash : mlExt;
        const int address = input ? InputByteAddress(task, mem) : OutputByteAddress(task, mem);
        const TControlRow &row = RowAt(mem, address);
        const TSetting *setting = TCatalogue::Program().Find(input ? u"MainInputs" : u"MainOutputs",
                                                             QLatin1String(row.Name));
        QVERIFY(setting && setting->HasDefault());
        QTEST(setting->DefaultValue(flash ? bytes.Flash : bytes.Ext, bytes.Other()).Text, "text");
    }

    // Every function's byte in both sets is a setting with its own caption, the hidden
    // reserved function aside; each program's record is one too, without a factory value.
    void catalogueRows()
    {
        const TCatalogue &catalogue = TCatalogue::Program();
        for (const TMemoryLocation mem : {mlExt, mlFlash}) {
            const std::vector<const TSetting *> settings = catalogue.SettingsOf(2, mem);
            for (int id = 1; id <= OutputTaskCount; ++id) {
                const bool listed =
                    std::any_of(settings.begin(), settings.end(), [&](const TSetting *s) {
                        return s->Addr() == OutputByteAddress(id, mem);
                    });
                QCOMPARE(listed, id != 14);
            }
        }
        int programs = 0;
        for (const TSetting *s : catalogue.SettingsOf(2, mlExt)) {
            if (!s->Caption().startsWith(U(u"Параметры программы"))) continue;
            ++programs;
            QVERIFY(!s->HasDefault());
            QCOMPARE(s->Size(), 8);
        }
        QCOMPARE(programs, 8);
    }
};

QTEST_MAIN(TstAssignmentTexts)
#include "tst_assignmenttexts.moc"
