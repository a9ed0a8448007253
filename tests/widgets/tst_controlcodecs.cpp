/*
 * Tests the load and store codecs of the bound controls (check box, radio group, track bar, memo,
 * data item and label) against a real settings memory item. Each test binds a control to a data
 * type, an address and, where used, a start bit and a maximum value. It attaches the control to a
 * memory fixture, presets bytes as a read would leave them, calls LoadData and checks what the
 * control shows. It then sets a value, calls StoreData and checks the image bytes and, in places,
 * their dirty marks. Data-driven rows give worked values in hex. Types a control does not accept
 * must raise EComp with a given text, either the type error itself or an initialisation error.
 */
#include <QTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/ecomp.h"
#include "memoryfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Every test binds at this one address, inside the fixture's default 512-byte image.
constexpr int Addr = 40;

// Items labelled "0" to "count-1"; only the count matters, since it bounds the item index.
QStringList ItemList(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QString::number(i);
    return items;
}

// Lets rows give multi-byte images as hex digits, for example "12 34" as two bytes.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

} // namespace

// The load and store codec of every control class, case by case, through a real memory item.
class TestControlCodecs : public QObject
{
    Q_OBJECT

private slots:
    void checkBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("store");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // stBit reads and writes one bit. With bit 5, 0x20 loads checked, and storing unchecked
        // over 0xFF clears only that bit, giving 0xDF. stByte and stBits behave the same at their
        // start bit: unchecked at bit 0 turns 0x81 into 0x80.
        QTest::addRow("bit 5 set") << int(stBit) << 5 << 0x20 << true << false << 0xFF << 0xDF;
        QTest::addRow("bit 5 clear") << int(stBit) << 5 << 0xDF << false << true << 0x00 << 0x20;
        QTest::addRow("bit 0 of stByte")
            << int(stByte) << 0 << 0x01 << true << false << 0x81 << 0x80;
        QTest::addRow("bit 7 of stBits")
            << int(stBits) << 7 << 0x80 << true << true << 0x7F << 0xFF;
    }

    void checkBox()
    {
        QFETCH(int, type);
        QFETCH(int, bit);
        QFETCH(int, loaded);
        QFETCH(bool, checked);
        QFETCH(bool, store);
        QFETCH(int, before);
        QFETCH(int, after);
        TMemoryFixture m;
        TKVCheckBox box;
        Bind(box, TDataType(type), Addr, TStartBit(bit));
        m.Attach(box);
        // Preset marks the byte read without marking it dirty, so any dirty mark comes from
        // StoreData.
        m.Preset(Addr, std::uint8_t(loaded));
        box.LoadData();
        QCOMPARE(box.isChecked(), checked);

        // A fresh preset before storing shows that StoreData merges into the current byte rather
        // than the one loaded.
        m.Preset(Addr, std::uint8_t(before));
        box.setChecked(store);
        box.StoreData();
        QCOMPARE(int(m.Byte(Addr)), after);
        // Only the bound bit changed, so only a real change is dirty.
        QCOMPARE(m.Item.IsDirty(Addr), before != after);
    }

    void radioGroup_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // By these rows stBits with n items uses n-1 bits from the start bit. Loading gives one
        // plus the offset of the highest set bit, so 0x40 and 0x60 both load as index 2 at start
        // bit 5. Storing index k sets the k lowest bits of the field and clears the rest: index 1
        // over 0xFF clears bit 6 and gives 0xBF.
        QTest::addRow("stBit 2 set") << int(stBit) << 2 << 2 << 0x04 << 1 << 0 << 0xFF << 0xFB;
        QTest::addRow("stBit 2 clear") << int(stBit) << 2 << 2 << 0xFB << 0 << 1 << 0x00 << 0x04;
        QTest::addRow("stBits 5: 0x40") << int(stBits) << 5 << 3 << 0x40 << 2 << 2 << 0x9F << 0xFF;
        QTest::addRow("stBits 5: 0x60") << int(stBits) << 5 << 3 << 0x60 << 2 << 1 << 0xFF << 0xBF;
        QTest::addRow("stBits 5: 0x20") << int(stBits) << 5 << 3 << 0x20 << 1 << 0 << 0xFF << 0x9F;
        QTest::addRow("stBits 5: 0x00") << int(stBits) << 5 << 3 << 0x00 << 0 << 2 << 0x00 << 0x60;
        QTest::addRow("stBits 3: 0x18") << int(stBits) << 3 << 3 << 0x18 << 2 << 1 << 0x18 << 0x08;
        // The nibble types use one half of the byte. 0x35 loads 5 from the low nibble and 3 from
        // the high one, and storing 10 gives 0x3A and 0xA5; the other nibble stays as it was.
        QTest::addRow("low nibble") << int(stByteLo) << 0 << 16 << 0x35 << 5 << 10 << 0x35 << 0x3A;
        QTest::addRow("high nibble") << int(stByteHi) << 0 << 16 << 0x35 << 3 << 10 << 0x35 << 0xA5;
        QTest::addRow("byte") << int(stByte) << 0 << 8 << 0x05 << 5 << 7 << 0x00 << 0x07;
        // Beyond the items: the last item is shown and stored.
        QTest::addRow("byte past the items")
            << int(stByte) << 0 << 3 << 0x07 << 2 << -1 << 0x07 << 0x02;
    }

    void radioGroup()
    {
        QFETCH(int, type);
        QFETCH(int, bit);
        QFETCH(int, items);
        QFETCH(int, loaded);
        QFETCH(int, index);
        QFETCH(int, store);
        QFETCH(int, before);
        QFETCH(int, after);
        TMemoryFixture m;
        TKVRadioGroup group;
        group.SetItems(ItemList(items));
        Bind(group, TDataType(type), Addr, TStartBit(bit));
        m.Attach(group);
        m.Preset(Addr, std::uint8_t(loaded));
        group.LoadData();
        QCOMPARE(group.ItemIndex(), index);
        QVERIFY(group.Button(index)->isChecked());

        m.Preset(Addr, std::uint8_t(before));
        // A row's store of -1 leaves the loaded selection in place.
        if (store >= 0) group.SetItemIndex(store);
        group.StoreData();
        QCOMPARE(int(m.Byte(Addr)), after);
    }

    void radioGroupByteHandlers()
    {
        TMemoryFixture m;
        TKVRadioGroup group;
        group.SetItems(ItemList(4));
        Bind(group, stByte, Addr);
        // The module keeps 10, 20, 30, 40; the group shows 0..3.
        group.OnLoad = [](QObject *, int src, int &value) { value = src / 10 - 1; };
        group.OnStore = [](QObject *, int src, int &value) { value = (src + 1) * 10; };
        m.Attach(group);
        m.Preset(Addr, std::uint8_t(30));
        group.LoadData();
        QCOMPARE(group.ItemIndex(), 2);
        group.SetItemIndex(3);
        group.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 40);
    }

    // Radio groups on bit fields, a nibble track bar and a check box on one byte (as the
    // transceiver's bytes 16, 28 and 32 mix them): each shows and writes its own bits only.
    void radioGroupBitFieldsShareAByte()
    {
        TMemoryFixture m;
        TKVRadioGroup top;
        TKVRadioGroup middle;
        TKVTrackBar lower;
        TKVCheckBox box;
        top.SetItems(ItemList(2));
        middle.SetItems(ItemList(4));
        lower.setRange(0, 15);
        // stBitArray treats maxVal bits from the start bit as a plain binary number: top is bit 7,
        // middle is bits 4-5, lower is the low nibble and box is bit 6.
        Bind(top, stBitArray, Addr, sb7, 1);
        Bind(middle, stBitArray, Addr, sb4, 2);
        Bind(lower, stByteLo, Addr);
        Bind(box, stBit, Addr, sb6);
        const std::initializer_list<IBoundControl *> all = {&top, &middle, &lower, &box};
        for (IBoundControl *c : all)
            m.Attach(*c);
        // 0x9B is 1001 1011. Top reads bit 7 = 1, middle reads bits 4-5 = 01, lower reads 1011 =
        // 11, and the box reads bit 6 = 0.
        m.Preset(Addr, std::uint8_t(0x9B));
        for (IBoundControl *c : all)
            c->LoadData();
        QCOMPARE(top.ItemIndex(), 1);
        QCOMPARE(middle.ItemIndex(), 1);
        QCOMPARE(lower.Position(), 11);
        QVERIFY(!box.isChecked());
        QCOMPARE(middle.AsString(), QStringLiteral("1"));

        // Middle index 2 writes 10 into bits 4-5, giving 1010 1011 = 0xAB. Top 0 then clears bit
        // 7, giving 0x2B. Lower stores its unchanged 11, and the box sets bit 6, giving 0x6B.
        middle.SetItemIndex(2);
        middle.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0xAB);
        QVERIFY(m.Item.IsDirty(Addr));
        top.SetItemIndex(0);
        top.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x2B);
        lower.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x2B);
        box.setChecked(true);
        box.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x6B);
        // Nothing selected: the field stays as the module has it.
        middle.SetItemIndex(-1);
        m.Preset(Addr, std::uint8_t(0x30));
        middle.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x30);
    }

    void radioGroupRefusesOtherTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addRow("stFloat") << int(stFloat);
        QTest::addRow("stHL") << int(stHL);
        QTest::addRow("stDate") << int(stDate);
    }

    void radioGroupRefusesOtherTypes()
    {
        QFETCH(int, type);
        TMemoryFixture m;
        TKVRadioGroup group;
        // The object name starts the error text, and the type number appears at its end.
        group.setObjectName(QStringLiteral("rgMode"));
        group.SetItems(ItemList(3));
        Bind(group, TDataType(type), Addr, sb1, 3);
        m.Attach(group);
        // LoadData must throw for these types. Reaching QFAIL means it returned normally.
        try {
            group.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            // Raised plainly, not as an initialisation error.
            QCOMPARE(e.Text(),
                     QString::fromUtf16(u"rgMode: Недопустимый тип данных (%1)").arg(type));
        }
    }

    void trackBar_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("store");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("low nibble")
            << int(stByteLo) << Hex("35") << 5 << 10 << Hex("35") << Hex("3a");
        QTest::addRow("high nibble")
            << int(stByteHi) << Hex("35") << 3 << 10 << Hex("35") << Hex("a5");
        // stByte covers the whole byte: 0xC8 loads as 200. stFloat uses only the first of the two
        // bytes, so the second byte FF is never written.
        QTest::addRow("byte") << int(stByte) << Hex("c8") << 200 << 7 << Hex("c8") << Hex("07");
        QTest::addRow("float") << int(stFloat) << Hex("35ff") << 53 << 200 << Hex("35ff")
                               << Hex("c8ff");
        // stHL is high byte first: 12 34 loads as 0x1234 = 4660, and 300 = 0x012C stores as 01 2C.
        // st2Bytes is low byte first: 12 34 loads as 0x3412 = 13330, and 300 stores as 2C 01.
        QTest::addRow("stHL") << int(stHL) << Hex("1234") << 4660 << 300 << Hex("0000")
                              << Hex("012c");
        QTest::addRow("st2Bytes") << int(st2Bytes) << Hex("1234") << 13330 << 300 << Hex("0000")
                                  << Hex("2c01");
    }

    void trackBar()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, loaded);
        QFETCH(int, position);
        QFETCH(int, store);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TMemoryFixture m;
        TKVTrackBar bar;
        // The range is wide enough for every row's values, so no clamping interferes here.
        bar.setRange(0, 65535);
        Bind(bar, TDataType(type), Addr);
        m.Attach(bar);
        m.Preset(Addr, loaded);
        bar.LoadData();
        QCOMPARE(bar.Position(), position);

        m.Preset(Addr, before);
        bar.SetPosition(store);
        bar.StoreData();
        QCOMPARE(m.Bytes(Addr, int(after.size())), after);
    }

    void trackBarOnStoreDoubles()
    {
        TMemoryFixture m;
        TKVTrackBar bar;
        bar.setRange(0, 1000);
        Bind(bar, stHL, Addr);
        // OnStore turns position 300 into 600 = 0x0258, stored high byte first. OnLoad halves it
        // back to 300.
        bar.OnStore = [](QObject *, int src, int &value) { value = src * 2; };
        bar.OnLoad = [](QObject *, int src, int &value) { value = src / 2; };
        m.Attach(bar);
        m.Preset(Addr, Hex("0000"));
        bar.SetPosition(300);
        bar.StoreData();
        QCOMPARE(m.Bytes(Addr, 2), Hex("0258"));
        bar.LoadData();
        QCOMPARE(bar.Position(), 300);
    }

    void trackBarClampsToItsRange()
    {
        TMemoryFixture m;
        TKVTrackBar bar;
        bar.setRange(5, 100);
        Bind(bar, stByte, Addr);
        m.Attach(bar);
        m.Preset(Addr, std::uint8_t(200));
        // 200 is above the range 5..100, so the position clamps to 100.
        bar.LoadData();
        QCOMPARE(bar.Position(), 100);
        // The next write stores the clamped value.
        bar.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 100);
        // Below the range, 1 clamps up to 5.
        m.Preset(Addr, std::uint8_t(1));
        bar.LoadData();
        QCOMPARE(bar.Position(), 5);
    }

    void trackBarRefusesOtherTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addRow("stBit") << int(stBit);
        QTest::addRow("stBits") << int(stBits);
        QTest::addRow("stString") << int(stString);
    }

    void trackBarRefusesOtherTypes()
    {
        QFETCH(int, type);
        TMemoryFixture m;
        TKVTrackBar bar;
        bar.setObjectName(QStringLiteral("tbLevel"));
        // The label text appears in brackets in the initialisation error, after the object name.
        bar.ExtLabel()->setText(QString::fromUtf16(u"Уровень"));
        bar.setRange(0, 255);
        Bind(bar, TDataType(type), Addr, sb0, 2);
        m.Attach(bar);
        m.Preset(Addr, std::uint8_t(0x5A));
        bar.SetPosition(9);
        const QString initError = QString::fromUtf16(u"tbLevel (Уровень): Ошибка инициализации");
        try {
            bar.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(), initError);
        }
        // The failed load resets the position to 0.
        QCOMPARE(bar.Position(), 0);
        // Nor does a store overwrite the byte with the position.
        bar.SetPosition(9);
        // A store of an unsupported type also throws and leaves the preset 0x5A in place.
        QVERIFY_THROWS_EXCEPTION(EComp, bar.StoreData());
        QCOMPARE(int(m.Byte(Addr)), 0x5A);
    }

    void memoString_data()
    {
        QTest::addColumn<int>("maxVal");
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QByteArray>("stored");
        // The text ends at the first zero byte, so "ABC" drops the 58 59 after the zero. A shorter
        // text is stored followed by zeros up to maxVal bytes.
        QTest::addRow("14 bytes") << 14 << Hex("414243005859") << QStringLiteral("ABC")
                                  << QStringLiteral("Hi") << Hex("4869000000000000000000000000");
        // A text as long as maxVal fills every byte and gets no terminator.
        QTest::addRow("4 bytes") << 4 << Hex("41420043") << QStringLiteral("AB")
                                 << QStringLiteral("WXYZ") << Hex("5758595a");
        // With maxVal 3 and no zero byte, all three bytes load. Storing an empty text zeroes them.
        QTest::addRow("full, no terminator")
            << 3 << Hex("414243") << QStringLiteral("ABC") << QStringLiteral("") << Hex("000000");
        // Text goes through code page 1251 both ways. The three-letter word takes three bytes plus
        // a zero in the four-byte field.
        QTest::addRow("code page 1251") << 4 << Hex("c4e000ff") << QString::fromUtf16(u"Да")
                                        << QString::fromUtf16(u"Нет") << Hex("cde5f200");
        // CR LF in memory loads as a single newline, and a newline is stored as CR LF.
        QTest::addRow("line break as CR LF") << 6 << Hex("610d0a620000") << QStringLiteral("a\nb")
                                             << QStringLiteral("x\ny") << Hex("780d0a790000");
    }

    void memoString()
    {
        QFETCH(int, maxVal);
        QFETCH(QByteArray, loaded);
        QFETCH(QString, text);
        QFETCH(QString, store);
        QFETCH(QByteArray, stored);
        TMemoryFixture m;
        TKVMemo memo;
        Bind(memo, stString, Addr, sb0, maxVal);
        m.Attach(memo);
        // A read fetches all MaxVal bytes.
        m.Preset(Addr, loaded.leftJustified(maxVal, 'Z'));
        memo.LoadData();
        QCOMPARE(memo.Text(), text);
        // The memo's maximum length equals maxVal.
        QCOMPARE(memo.MaxLength(), maxVal);
        memo.SetText(store);
        memo.StoreData();
        QCOMPARE(m.Bytes(Addr, maxVal), stored);
    }

    void memoFetchesEveryByteOfItsString()
    {
        // As a read leaves them: in the image, not yet taken by any control.
        TMemoryFixture m;
        TKVMemo memo;
        Bind(memo, stString, Addr, sb0, 8);
        m.Attach(memo);
        const QByteArray bytes("Ok\0\0\0\0\0\0", 8);
        // Bytes are written straight into the image with no read marks, unlike Preset.
        for (int i = 0; i < 8; ++i)
            m.Item.Data()[Addr + i] = std::uint8_t(bytes[i]);
        memo.LoadData();
        QCOMPARE(memo.Text(), QStringLiteral("Ok"));
        // LoadData marks all eight bytes read, including those after the terminator.
        for (int i = 0; i < 8; ++i)
            QVERIFY(m.Item.IsRead(Addr + i));
        // So the longer text can be written over the zeros.
        memo.SetText(QStringLiteral("Longer"));
        memo.StoreData();
        QCOMPARE(m.Bytes(Addr, 8), QByteArray("Longer\0\0", 8));
    }

    void memoStringOnLoadSeesEachByte()
    {
        TMemoryFixture m;
        TKVMemo memo;
        Bind(memo, stString, Addr, sb0, 8);
        QList<int> seen;
        // OnLoad runs once per byte up to the terminator. The value already holds the text with
        // that byte's character appended, which is why chop(1) drops it before adding '*'.
        memo.OnLoad = [&](QObject *, std::uint8_t src, QString &value) {
            seen << src;
            if (src == '1') value.chop(1), value += QLatin1Char('*'); // the page masks digit 1
        };
        m.Attach(memo);
        m.Preset(Addr, QByteArray("a1b\0zz", 6));
        memo.LoadData();
        // 'z' comes after the zero byte, so it is never passed to the handler.
        QCOMPARE(seen, (QList<int>{'a', '1', 'b'}));
        QCOMPARE(memo.Text(), QStringLiteral("a*b"));
    }

    void memoArray()
    {
        TMemoryFixture m;
        TKVMemo memo;
        Bind(memo, stArray, Addr, sb0, 3);
        // For stArray each byte becomes one line through OnLoad, and the lines are joined with
        // newlines: 01 02 03 gives "+1\n+2\n+3".
        memo.OnLoad = [](QObject *, std::uint8_t src, QString &line) {
            line = QStringLiteral("+%1").arg(src);
        };
        m.Attach(memo);
        m.Preset(Addr, Hex("010203"));
        memo.LoadData();
        QCOMPARE(memo.Text(), QStringLiteral("+1\n+2\n+3"));
        // For stArray the maximum length is 255, not maxVal.
        QCOMPARE(memo.MaxLength(), 255);
        // With text the page keeps the bytes: nothing is stored.
        memo.StoreData();
        QCOMPARE(m.Bytes(Addr, 3), Hex("010203"));
        QVERIFY(!m.Item.IsDirty(Addr));
        // Cleared, it zeroes them.
        memo.SetText(QString());
        // An empty memo stores zeros over all maxVal bytes and marks them dirty.
        memo.StoreData();
        QCOMPARE(m.Bytes(Addr, 3), Hex("000000"));
        QVERIFY(m.Item.IsDirty(Addr) && m.Item.IsDirty(Addr + 2));
    }

    void memoRefusesOtherTypes()
    {
        TMemoryFixture m;
        TKVMemo memo;
        memo.setObjectName(QStringLiteral("mText"));
        Bind(memo, stByte, Addr);
        m.Attach(memo);
        try {
            memo.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            // The brackets are empty because the memo has no label text.
            QCOMPARE(e.Text(), QString::fromUtf16(u"mText (): Ошибка инициализации"));
        }
    }

    void dataItemLoadsAndStoresEachByte()
    {
        TMemoryFixture m;
        TKVData data;
        Bind(data, stArray, Addr, sb0, 4);
        QList<QPair<int, int>> loaded;
        // OnLoad gets each byte with its index 0..maxVal-1, in order, and the data item itself as
        // sender.
        data.OnLoad = [&](QObject *sender, std::uint8_t src, int index) {
            QCOMPARE(sender, &data);
            loaded << qMakePair(int(src), index);
        };
        m.Attach(data);
        m.Preset(Addr, Hex("0a0b0c0d"));
        data.LoadData();
        QCOMPARE(loaded, (QList<QPair<int, int>>{{10, 0}, {11, 1}, {12, 2}, {13, 3}}));

        // A handler that leaves the value alone writes the bytes back unchanged.
        data.OnStore = [](QObject *, std::uint8_t &, int) {};
        // Bytes written back with the same value get no dirty mark.
        data.StoreData();
        QCOMPARE(m.Bytes(Addr, 4), Hex("0a0b0c0d"));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!m.Item.IsDirty(Addr + i));

        data.OnStore = [](QObject *, std::uint8_t &value, int index) {
            // Only index 2 changes, so only that byte becomes 0x77.
            if (index == 2) value = 0x77;
        };
        data.StoreData();
        QCOMPARE(m.Bytes(Addr, 4), Hex("0a0b770d"));
    }

    void dataItemDefault()
    {
        TMemoryFixture m;
        TKVData data;
        Bind(data, stArray, Addr, sb0, 3);
        m.Attach(data);
        m.Preset(Addr, Hex("050607"));
        // Without a handler nothing changes.
        data.SetDefault();
        QCOMPARE(m.Bytes(Addr, 3), Hex("050607"));
        // A handler that sets only some bytes leaves the others as they were.
        data.OnSetDefaultState = [](QObject *, std::uint8_t &value, int index) {
            // The handler starts from each byte's current value, so the untouched byte 1 stays 06,
            // while bytes 0 and 2 become A0 and A2.
            if (index != 1) value = std::uint8_t(0xA0 + index);
        };
        data.SetDefault();
        QCOMPARE(m.Bytes(Addr, 3), Hex("a006a2"));
    }

    void dataItemRefusesOtherTypes()
    {
        TMemoryFixture m;
        TKVData data;
        data.setObjectName(QStringLiteral("dGrid"));
        Bind(data, stByte, Addr);
        m.Attach(data);
        // Store: the type error itself; load: wrapped.
        try {
            data.StoreData();
            QFAIL("no error");
        } catch (const EComp &e) {
            // stByte shows as type number 4 in the text. StoreData raises the type error as it is,
            // while LoadData wraps it as an initialisation error.
            QCOMPARE(e.Text(), QString::fromUtf16(u"dGrid: Недопустимый тип данных (4)"));
        }
        try {
            data.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(), QString::fromUtf16(u"dGrid (): Ошибка инициализации"));
        }
    }

    void label_data()
    {
        QTest::addColumn<int>("bit");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("active");
        // For stBit the lamp is active exactly when the bound bit is set: 0xF7 has bit 3 clear.
        QTest::addRow("bit 3 set") << 3 << 0x08 << true;
        QTest::addRow("bit 3 clear") << 3 << 0xF7 << false;
        QTest::addRow("bit 7 set") << 7 << 0x80 << true;
    }

    void label()
    {
        QFETCH(int, bit);
        QFETCH(int, loaded);
        QFETCH(bool, active);
        TMemoryFixture m;
        TKVLabel lamp(QStringLiteral("Lamp"));
        Bind(lamp, stBit, Addr, TStartBit(bit));
        m.Attach(lamp);
        m.Preset(Addr, std::uint8_t(loaded));
        lamp.LoadData();
        QCOMPARE(lamp.Active(), active);
        // Storing changes nothing.
        lamp.SetActive(!active);
        lamp.StoreData();
        QCOMPARE(int(m.Byte(Addr)), loaded);
        QVERIFY(!m.Item.IsDirty(Addr));
    }

    void labelOnLoadDecides()
    {
        TMemoryFixture m;
        TKVLabel lamp(QStringLiteral("Lamp"));
        Bind(lamp, stBit, Addr, sb0);
        int seen = -1;
        // With an OnLoad handler the lamp's state is decided by the handler. It gets the whole
        // byte (0x20), index 0 and the lamp as sender, and it sets the lamp active because 0x20 >
        // 0x10.
        lamp.OnLoad = [&](QObject *sender, std::uint8_t src, int index) {
            seen = src;
            QCOMPARE(index, 0);
            static_cast<TKVLabel *>(sender)->SetActive(src > 0x10);
        };
        m.Attach(lamp);
        m.Preset(Addr, std::uint8_t(0x20));
        lamp.LoadData();
        QCOMPARE(seen, 0x20);
        QVERIFY(lamp.Active());
    }
};

QTEST_MAIN(TestControlCodecs)
#include "tst_controlcodecs.moc"
