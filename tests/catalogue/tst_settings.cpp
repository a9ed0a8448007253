// The settings catalogue without widgets: how each kind of row reads its value from a copy
// of a memory, its default, the read-only rule, the bits it covers, and what a write must
// leave as the module has it.

#include <QtTest>

#include "catalogue/catalogue.h"
#include "catalogue/modulelocks.h"
#include "catalogue/timecode.h"
#include "catalogue/tstexts.h"

using namespace korvan;

namespace {

// Builds a QStringList from UTF-16 literals in the given order, so expected lists of Cyrillic
// names can be written inline and compared with QCOMPARE.
QStringList S(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << QString::fromUtf16(t);
    return list;
}

// Wraps one UTF-16 literal as a QString for comparisons with Cyrillic captions and texts.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Value text of "tbLo": position p shows as "x" followed by 2p. For example, 5 gives "x10", the
// clamped 9 gives "x18" and the default 4 gives "x8".
QString Twice(int position)
{
    return QStringLiteral("x%1").arg(2 * position);
}

// Bytes text of "data": each byte becomes two lowercase hex digits, zero-padded, with no
// separator. So {0x12, 0xEF} gives "12ef" and DataDefault gives "abcd".
QString HexText(std::span<const std::uint8_t> bytes)
{
    QString text;
    for (std::uint8_t b : bytes)
        text += QStringLiteral("%1").arg(int(b), 2, 16, QLatin1Char('0'));
    return text;
}

// Default bytes of "data"; its two entries match that row's MaxVal of 2.
const std::uint8_t DataDefault[] = {0xAB, 0xCD};

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlA", .Caption = u"Первая"},
    {.Name = "pnlB", .Caption = u"Вторая"},
};

// Rows share bytes on purpose. "cb" (bit 3) and "rgBits" (two bits from bit 5) both sit in byte
// 10, and "tbLo" and "tbHi" split byte 12 into nibbles. Lock flags are byte 100 bit 1 for "cb",
// byte 100 bit 2 for both track bars at 12, and byte 101 bit 0 for "data".
const TControlRow Controls[] = {
    {.Name = "cb", .Class = ccCheckBox, .Panel = "pnlA", .Caption = u"Флажок", .Mem = mlExt,
     .Addr = 10, .Type = stBit, .Bit = sb3, .ReadOnlyAddr = 100, .ReadOnlyBit = sb1, .Default = 1},
    {.Name = "rgBits", .Class = ccRadioGroup, .Panel = "pnlA", .Caption = u"Режим", .Mem = mlExt,
     .Addr = 10, .Type = stBits, .Bit = sb5, .Items = u"нет\nодин\nдва", .Default = 0},
    {.Name = "rgByte", .Class = ccRadioGroup, .Panel = "pnlA", .Caption = u"Уровень",
     .Mem = mlExt, .Addr = 11, .Type = stByte, .Items = u"а\nб\nв", .Default = 2},
    {.Name = "tbLo", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Младший", .Mem = mlExt,
     .Addr = 12, .Type = stByteLo, .Min = 0, .Max = 9, .ReadOnlyAddr = 100, .ReadOnlyBit = sb2,
     .Default = 4, .ValueText = Twice},
    {.Name = "tbHi", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Старший", .Mem = mlExt,
     .Addr = 12, .Type = stByteHi, .Min = 2, .Max = 15, .Default = 0},
    {.Name = "tbHL", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Слово", .Mem = mlExt,
     .Addr = 13, .Type = stHL, .Min = 0, .Max = 60000, .Default = 300},
    {.Name = "tb2", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Слово 2", .Mem = mlExt,
     .Addr = 15, .Type = st2Bytes, .Min = 0, .Max = 60000, .Default = 300},
    {.Name = "tbCode", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Время", .Mem = mlExt,
     .Addr = 17, .Type = stByte, .Min = 100, .Max = 210, .Default = 150,
     .ValueText = TimeCodeText, .FromMemory = TimeCodePosition, .ToMemory = TimeCodeOfPosition},
    {.Name = "memo", .Class = ccMemo, .Panel = "pnlB", .Mem = mlExt, .Addr = 20, .Type = stString,
     .MaxVal = 4, .DefaultText = u"АБ"},
    {.Name = "data", .Class = ccData, .Panel = "pnlB", .Caption = u"Байты", .Mem = mlExt,
     .Addr = 30, .Type = stArray, .MaxVal = 2, .ReadOnlyAddr = 101, .ReadOnlyBit = sb0,
     .OnStore = "store", .BytesText = HexText, .DefaultBytes = DataDefault},
    {.Name = "tbFloat", .Class = ccTrackBar, .Panel = "pnlB", .Caption = u"Коэффициент",
     .Mem = mlExt, .Addr = 50, .Type = stFloat, .Min = 0, .Max = 96, .Default = 64},
    {.Name = "rgField", .Class = ccRadioGroup, .Panel = "pnlB", .Caption = u"Поле", .Mem = mlExt,
     .Addr = 44, .Type = stBitArray, .Bit = sb2, .MaxVal = 3,
     .Items = u"0\n1\n2\n3\n4\n5\n6\n7", .Default = 1, .KeepOnClear = true},
    // Not settings: a data item without a value text, a lamp, a message memory, a page
    // conversion the catalogue cannot repeat.
    {.Name = "plain", .Class = ccData, .Mem = mlExt, .Addr = 40, .Type = stArray, .MaxVal = 1},
    {.Name = "lamp", .Class = ccLabel, .Panel = "pnlA", .Caption = u"Лампа", .Mem = mlExt,
     .Addr = 41},
    {.Name = "msg", .Class = ccCheckBox, .Panel = "pnlA", .Caption = u"Сообщение", .Mem = mlMsg,
     .Addr = 42},
    {.Name = "tbPage", .Class = ccTrackBar, .Panel = "pnlA", .Caption = u"Своё", .Mem = mlExt,
     .Addr = 43, .Type = stByte, .Max = 255, .OnLoad = "pageLoad"},
    // The same place as "tbLo", on the module's other page; and a byte of another module.
    {.Name = "tbLo2", .Class = ccTrackBar, .Panel = "pnlA", .Caption = u"Младший", .Mem = mlExt,
     .Addr = 12, .Type = stByteLo, .Min = 0, .Max = 9, .ReadOnlyAddr = 100, .ReadOnlyBit = sb2,
     .Default = 4},
    {.Name = "other", .Class = ccCheckBox, .Panel = "pnlA", .Caption = u"Чужой", .LanAddr = 3,
     .Mem = mlInt, .Addr = 10, .Bit = sb0},
};
// clang-format on

const TPageTable Page = {.ComponentName = "TestPage",
                         .Caption = u"Проба",
                         .DeviceAddress = 2,
                         .Panels = Panels,
                         .Controls = Controls};
// The catalogue is built from this one-entry array. Rows without a LanAddr take the page's
// DeviceAddress 2, so only "other" belongs to module 3.
const TPageTable *const Pages[] = {&Page};

// Builds a memory copy of size zero bytes (128 by default) and sets each listed address to its
// value. Addresses are indexed directly, so they must be below size. Held is left empty, and
// readOnlyRule shows such a copy still counts its flag bytes.
TMemoryImage Image(std::initializer_list<std::pair<int, int>> bytes, int size = 128)
{
    TMemoryImage image;
    image.Bytes.assign(static_cast<std::size_t>(size), 0);
    for (auto [address, value] : bytes)
        image.Bytes[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(value);
    return image;
}

} // namespace

// The catalogue is built once from Pages and shared by every slot; the slots only read it.
class TstSettings : public QObject
{
    Q_OBJECT

    TCatalogue catalogue{Pages};

    // Looks a setting of "TestPage" up by name. A missing name stops the whole run with qFatal,
    // because there is no reference to return.
    const TSetting &Setting(const char *name)
    {
        const TSetting *s = catalogue.Find(u"TestPage", QLatin1String(name));
        if (!s) qFatal("no setting %s", name);
        return *s;
    }

private slots:
    // Runs before every _data function, so all formatted numbers, including those built in
    // transceiverTexts_data, use the C locale's dot.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::C)); }

    // Which rows are settings, in which order, with their names and module.
    void settingsOfATable()
    {
        QStringList names;
        // Collects names in the order Settings() yields them.
        for (const TSetting &s : catalogue.Settings())
            names << s.Name();
        // By category, then in table order.
        QCOMPARE(names, S({u"cb", u"rgBits", u"rgByte", u"tbLo2", u"other", u"tbLo", u"tbHi",
                           u"tbHL", u"tb2", u"tbCode", u"memo", u"data", u"tbFloat", u"rgField"}));
        // The page caption and caption come from the table, the category from the caption of the
        // row's panel, and LanAddr from the page's DeviceAddress because the row gives none.
        const TSetting &cb = Setting("cb");
        QCOMPARE(cb.PageCaption(), U(u"Проба"));
        QCOMPARE(cb.Category(), U(u"Первая"));
        QCOMPARE(cb.Caption(), U(u"Флажок"));
        QCOMPARE(int(cb.LanAddr()), 2);
        QCOMPARE(Setting("data").Category(), U(u"Вторая"));
        QCOMPARE(int(Setting("other").LanAddr()), 3);
        // Each module appears once: 2 from the page and 3 from "other".
        QCOMPARE(catalogue.Modules(), (std::vector<std::uint8_t>{2, 3}));
        QCOMPARE(catalogue.MemoriesOf(3), std::vector<TMemoryLocation>{mlInt});
        // Thirteen: every setting listed above except "other", which is module 3's internal
        // memory.
        QCOMPARE(catalogue.SettingsOf(2, mlExt).size(), std::size_t(13));
        // "plain" is a row but not a setting, so Find misses it while Row finds it; an unknown
        // name finds neither.
        QVERIFY(!catalogue.Find(u"TestPage", u"plain"));
        QVERIFY(catalogue.Row(u"TestPage", u"plain"));
        QVERIFY(!catalogue.Row(u"TestPage", u"nothing"));
        // A value restoring defaults leaves alone has no default of its own.
        QVERIFY(cb.HasDefault());
        // "rgField" has Default 1 but KeepOnClear, so it reports no default.
        QVERIFY(!Setting("rgField").HasDefault());
    }

    void values_data()
    {
        QTest::addColumn<QString>("name");
        // A flat list of alternating address and value.
        QTest::addColumn<QList<int>>("bytes"); // address, value pairs
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");

        // Byte 10 bit 3: 0xF7 has every bit but 3 set and reads 0, while 0x08 has only bit 3 and
        // reads 1.
        QTest::newRow("check box off") << "cb" << QList<int>{10, 0xF7} << 0 << U(u"нет");
        QTest::newRow("check box on") << "cb" << QList<int>{10, 0x08} << 1 << U(u"да");
        // The two bits from bit 5: 0x20 gives field 1.
        QTest::newRow("two bits 01") << "rgBits" << QList<int>{10, 0x20} << 1 << U(u"один");
        // 0x60 gives field 3, past the three items, and reads as the last index 2, just like 0x40.
        QTest::newRow("two bits 11") << "rgBits" << QList<int>{10, 0x60} << 2 << U(u"два");
        QTest::newRow("two bits 10") << "rgBits" << QList<int>{10, 0x40} << 2 << U(u"два");
        QTest::newRow("byte item") << "rgByte" << QList<int>{11, 1} << 1 << U(u"б");
        // Byte 7 is past the three items and reads as the last index 2.
        QTest::newRow("byte past the items") << "rgByte" << QList<int>{11, 7} << 2 << U(u"в");
        // The low nibble of 0x35 is 5, shown through Twice as "x10".
        QTest::newRow("low nibble") << "tbLo" << QList<int>{12, 0x35} << 5 << "x10";
        // The low nibble 12 of 0x3C is clamped to Max 9.
        QTest::newRow("low nibble clamped") << "tbLo" << QList<int>{12, 0x3C} << 9 << "x18";
        QTest::newRow("high nibble") << "tbHi" << QList<int>{12, 0x35} << 3 << "3";
        // The high nibble 0 of 0x05 is raised to Min 2.
        QTest::newRow("high nibble below min") << "tbHi" << QList<int>{12, 0x05} << 2 << "2";
        // "tbHL" takes the high byte first and "tb2" the low byte first; both read 0x012C = 300.
        QTest::newRow("high-low word") << "tbHL" << QList<int>{13, 0x01, 14, 0x2C} << 300 << "300";
        QTest::newRow("low-high word") << "tb2" << QList<int>{15, 0x2C, 16, 0x01} << 300 << "300";
        // TimeCodePosition maps byte 237 to position 210, which is Max; byte 100 maps to 100.
        QTest::newRow("time code, second range")
            << "tbCode" << QList<int>{17, 237} << 210 << "60.00 c";
        QTest::newRow("time code, first range")
            << "tbCode" << QList<int>{17, 100} << 100 << "5.00 c";
        // The zero at byte 22 ends the text, so 0x43 at byte 23 is ignored.
        QTest::newRow("text") << "memo" << QList<int>{20, 0xC0, 21, 0xC1, 22, 0, 23, 0x43} << 0
                              << U(u"АБ");
        // With no zero byte, all four MaxVal bytes make up the text.
        QTest::newRow("text of full length")
            << "memo" << QList<int>{20, 0x41, 21, 0x42, 22, 0x43, 23, 0x44} << 0 << "ABCD";
        // As the memo shows the bytes: a lone CR is a line break of two bytes, a no-break
        // space a space.
        QTest::newRow("text with a lone CR")
            << "memo" << QList<int>{20, 0x41, 21, 0x0D, 22, 0x42, 23, 0x43} << 0 << "A\nB";
        // CR LF is a single line break, so 0x0A adds nothing and the text is "A\nC".
        QTest::newRow("text with CR LF")
            << "memo" << QList<int>{20, 0x41, 21, 0x0D, 22, 0x0A, 23, 0x43} << 0 << "A\nC";
        // 0xA0 reads as a plain space, and the zero bytes that follow end the text.
        QTest::newRow("text with a no-break space")
            << "memo" << QList<int>{20, 0xA0, 21, 0x41} << 0 << " A";
        // Reads the MaxVal 2 bytes and passes them through the row's BytesText, HexText.
        QTest::newRow("data bytes") << "data" << QList<int>{30, 0x12, 31, 0xEF} << 0 << "12ef";
        // Bytes 0x40 and 0x99 at 50 and 51 read as 64. The row has no ValueText, so the text is
        // the number.
        QTest::newRow("coefficient") << "tbFloat" << QList<int>{50, 0x40, 51, 0x99} << 64 << "64";
        // Three bits from bit 2. 0x94 is 1001 0100, whose bits 4..2 are 101, giving 5. 0xE3 is
        // 1110 0011, whose bits 4..2 are 000, giving 0 whatever the other bits hold.
        QTest::newRow("bit field") << "rgField" << QList<int>{44, 0x94} << 5 << "5";
        QTest::newRow("bit field, other bits set") << "rgField" << QList<int>{44, 0xE3} << 0 << "0";
    }
    void values()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, bytes);
        QFETCH(int, number);
        QFETCH(QString, text);
        // Starts from 128 zero bytes, so only the listed addresses differ.
        TMemoryImage image = Image({});
        // Stops before a trailing odd entry that has no value.
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            image.Bytes[std::size_t(bytes[i])] = std::uint8_t(bytes[i + 1]);
        // Setting takes a char pointer; the names are ASCII, so Latin-1 keeps them.
        const TSettingValue value = Setting(name.toLatin1().constData()).Value(image);
        QVERIFY(value.Known);
        QCOMPARE(value.Number, number);
        QCOMPARE(value.Text, text);
    }

    // Nothing known of a memory gives no value; a short copy reads its missing bytes as 0.
    void unknownAndShortMemories()
    {
        // An empty copy has no bytes at all, so nothing is Known.
        QVERIFY(!Setting("cb").Value(TMemoryImage{}).Known);
        // A 14-byte copy lacks byte 14 of the word at 13–14. The missing byte counts as 0, and
        // byte 13 is 0 too, so the number is 0.
        const TSettingValue shortCopy = Setting("tbHL").Value(Image({}, 14));
        QVERIFY(shortCopy.Known);
        QCOMPARE(shortCopy.Number, 0);
        // A default-constructed value is not Known, so it differs from cb's known 0.
        QVERIFY(!TSettingValue{}.SameAs(Setting("cb").Value(Image({}))));
    }

    void defaults_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Each default goes through the row's own text. For example, cb's 1 gives "да", rgByte's 2
        // gives "в" and tbLo's 4 gives "x8" through Twice.
        QTest::newRow("check box") << "cb" << U(u"да");
        QTest::newRow("radio group") << "rgByte" << U(u"в");
        QTest::newRow("track bar with text") << "tbLo"
                                             << "x8";
        // tbHi's Default 0 is below Min 2 and is raised to it.
        QTest::newRow("default below min") << "tbHi"
                                           << "2";
        // tbCode's Default 150 is a position, shown by TimeCodeText.
        QTest::newRow("time code") << "tbCode"
                                   << "30.00 c";
        QTest::newRow("memo") << "memo" << U(u"АБ");
        // DefaultBytes {0xAB, 0xCD} through HexText.
        QTest::newRow("data") << "data"
                              << "abcd";
    }
    void defaults()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        // DefaultValue needs no memory copy; it comes from the row alone.
        const TSettingValue value = Setting(name.toLatin1().constData()).DefaultValue();
        QVERIFY(value.Known);
        QCOMPARE(value.Text, text);
    }

    // A flag bit of 0 locks; a copy that does not hold the flag byte locks nothing.
    void readOnlyRule()
    {
        // cb's flag is byte 100 bit 1. 0xFD clears only that bit and locks; 0x02 sets it and
        // frees.
        QVERIFY(Setting("cb").IsLocked(Image({{100, 0xFD}})));
        QVERIFY(!Setting("cb").IsLocked(Image({{100, 0x02}})));
        // rgBits has no ReadOnlyAddr, so an all-zero copy still leaves it free.
        QVERIFY(!Setting("rgBits").IsLocked(Image({})));
        TMemoryImage partial = Image({{100, 0}});
        // With every byte marked held, the zero flag locks. Unmarking byte 100 makes the flag
        // unknown, and nothing is locked.
        partial.Held.assign(128, true);
        QVERIFY(Setting("cb").IsLocked(partial));
        partial.Held[100] = false;
        QVERIFY(!Setting("cb").IsLocked(partial));
    }

    void coveredBits()
    {
        // One mask per byte of module 2's external memory, for the first 64 bytes.
        const std::vector<std::uint8_t> covered = catalogue.CoveredBits(2, mlExt, 64);
        // cb's bit 3 (0x08) and rgBits' bits 5 and 6 (0x60).
        QCOMPARE(int(covered[10]), 0x08 | 0x60);
        QCOMPARE(int(covered[11]), 0xFF);
        // The two nibbles together cover all of byte 12.
        QCOMPARE(int(covered[12]), 0xFF);
        QCOMPARE(int(covered[14]), 0xFF);
        // tbCode covers byte 17 only and tb2 ends at 16, so byte 18 is free.
        QCOMPARE(int(covered[18]), 0);
        // The memo covers its whole MaxVal span, 20..23, whatever the text length.
        QCOMPARE(int(covered[23]), 0xFF);
        QCOMPARE(int(covered[31]), 0xFF);
        QCOMPARE(int(covered[40]), 0); // not a setting
        // A coefficient reads two bytes but is the first alone.
        QCOMPARE(int(covered[50]), 0xFF);
        QCOMPARE(int(covered[51]), 0);
        // rgField's three bits from bit 2: 0x1C.
        QCOMPARE(int(covered[44]), 0x1C);
        // Differences in bits no setting covers: byte 10 bit 0, byte 18, byte 40; not byte 11.
        const TMemoryImage a = Image({{10, 0x01}, {11, 5}, {18, 1}, {40, 9}});
        const TMemoryImage b = Image({{10, 0x08}});
        QCOMPARE(catalogue.UncoveredDifferences(2, mlExt, a, b), 3);
        // Identical copies give no difference.
        QCOMPARE(catalogue.UncoveredDifferences(2, mlExt, a, a), 0);
    }

    // The TS page's value texts and read-outs: the formulas' figures, "?" for an input without
    // a value or past its table, and the locale's decimal separator.
    void transceiverTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        using namespace tstexts;
        // 60 and 79 give the same text, so any fraction is dropped, not rounded up.
        QTest::newRow("seconds 60") << SecondsText(60) << U(u"3 сек");
        QTest::newRow("seconds 79") << SecondsText(79) << U(u"3 сек");
        QTest::newRow("seconds 600") << SecondsText(600) << U(u"30 сек");
        // The int overload from tstexts prints uppercase digits with a "0x" prefix, unlike this
        // file's span HexText.
        QTest::newRow("hex 171") << HexText(171) << "0xAB";
        QTest::newRow("hex 0") << HexText(0) << "0x00";
        // Pads to two digits but never cuts a longer number.
        QTest::newRow("two digits 5") << TwoDigitsText(5) << "05";
        QTest::newRow("two digits 131") << TwoDigitsText(131) << "131";
        QTest::newRow("bandwidth 0 0") << BandwidthText(0, 0) << "= 812.50 kHz";
        // Figures are padded after "= " so that they line up: "58.04" gets one more space than
        // "812.50".
        QTest::newRow("bandwidth 3 3") << BandwidthText(3, 3) << "=  58.04 kHz";
        // -1 is an unselected input and gives "?" instead of a figure.
        QTest::newRow("bandwidth unselected") << BandwidthText(-1, 3) << "?";
        QTest::newRow("data rate 10 131") << DataRateText(10, 131) << "=    38.38 kbps";
        QTest::newRow("data rate no mantissa") << DataRateText(10, -1) << "?";
        QTest::newRow("spacing 2 248") << SpacingText(2, 248) << "=   199.95 kHz";
        QTest::newRow("spacing unselected") << SpacingText(-1, 248) << "?";
        QTest::newRow("rx time-out 0 0") << RxTimeoutText(0, 0) << "3.61";
        QTest::newRow("rx time-out 6 3") << RxTimeoutText(6, 3) << "0.73";
        // Selector 7 lies past the table and gives "?".
        QTest::newRow("rx time-out 7") << RxTimeoutText(7, 0) << "?";
        QTest::newRow("rx time-out unselected") << RxTimeoutText(2, -1) << "?";
        QTest::newRow("event 0") << Event0Text(135, 107, 0) << "    1.0000c";
        QTest::newRow("event 0 unselected") << Event0Text(135, 107, -1) << "?";
        // The second argument is the box state: 1 gives a longer time than 0, and -1 (unknown)
        // gives "?".
        QTest::newRow("event 1") << Event1Text(7, 0) << "Event1=    1.3846 ms";
        QTest::newRow("event 1 autosync") << Event1Text(7, 1) << "Event1=    5.5385 ms";
        QTest::newRow("event 1 unselected") << Event1Text(-1, 1) << "?";
        QTest::newRow("event 1 box unknown") << Event1Text(7, -1) << "?";
    }

    void transceiverTexts()
    {
        // The texts were built in transceiverTexts_data under the C locale set by initTestCase.
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void transceiverTextsUseTheLocale()
    {
        // The locale is switched back before the compare, so a failing QCOMPARE, which returns at
        // once, cannot leave Russian formatting to later tests.
        QLocale::setDefault(QLocale(QLocale::Russian));
        const QString text = tstexts::BandwidthText(3, 3);
        QLocale::setDefault(QLocale(QLocale::C));
        QCOMPARE(text, QStringLiteral("=  58,04 kHz"));
    }

    // A write keeps the module's bits of every locked setting and the flag bytes; a setting
    // on two pages is listed once.
    void moduleLocks()
    {
        // Byte 100 (cb, tbLo, tbLo2) and byte 101 (data) each appear once; module 3 has no lock
        // flags.
        QCOMPARE(LockFlagAddresses(catalogue, 2, mlExt), (std::vector<int>{100, 101}));
        QVERIFY(LockFlagAddresses(catalogue, 3, mlInt).empty());

        // With every flag set nothing is locked, but Kept still holds the whole flag bytes.
        TModuleLocks none = ModuleLocks(catalogue, 2, mlExt, Image({{100, 0xFF}, {101, 0xFF}}));
        QVERIFY(none.Settings.empty());
        QCOMPARE(none.Kept, (std::map<int, std::uint8_t>{{100, 0xFF}, {101, 0xFF}}));

        // cb (bit 1) and the two track bars at 12 (bit 2) locked, the data item free.
        TModuleLocks some = ModuleLocks(catalogue, 2, mlExt, Image({{100, 0xF9}, {101, 0x01}}));
        QStringList names;
        for (const TSetting *s : some.Settings)
            names << s->Name();
        // tbLo and tbLo2 cover the same place, and only tbLo2 is listed because it comes first in
        // Settings().
        QCOMPARE(names, S({u"cb", u"tbLo2"}));
        // Kept maps each address to the mask of bits a write takes from the module: cb's bit 3 at
        // 10, the low nibble at 12, and the whole flag bytes.
        QCOMPARE(some.Kept,
                 (std::map<int, std::uint8_t>{{10, 0x08}, {12, 0x0F}, {100, 0xFF}, {101, 0xFF}}));
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"
