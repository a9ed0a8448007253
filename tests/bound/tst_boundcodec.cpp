/*
 * Checks how bound controls turn the bytes of a device memory item into values and back: numbers,
 * bit fields, strings and byte arrays. It also covers data sizes, the errors raised, the read-only
 * flag, copying and comparing bindings, controls sharing a location following each other, and
 * items and controls detaching. Each test function gets a fresh 300-byte RAM item from init. It
 * binds a TTestControl to the item with Bind and SetMem, puts bytes in with Put or Data(), calls
 * LoadData or StoreData, and reads the result back through Image.
 */
#include <QTest>

#include "bound/testcontrol.h"
#include "devmem/devicememoryitem.h"
#include "devmem/lanrw.h"

using namespace korvan;
using korvan::test::Bind;
using korvan::test::TTestControl;

// Lets TDataType be a QTest data column; the columns that must carry values outside the enum use
// int instead.
Q_DECLARE_METATYPE(korvan::TDataType)

namespace {

// Copies count bytes of the item's image from offset from, so a stored range can be compared as
// one QByteArray.
QByteArray Image(const TDeviceMemoryItem &item, int from, int count)
{
    return QByteArray(reinterpret_cast<const char *>(item.Image().data()) + from, count);
}

// Writes the bytes into the item's data one by one, starting at offset at, before a load or around
// a store.
void Put(TDeviceMemoryItem &item, int at, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        item.Data()[at + i] = static_cast<std::uint8_t>(bytes[i]);
}

} // namespace

class TstBoundCodec : public QObject
{
    Q_OBJECT

private slots:
    // A new item for each test function, so bytes one test writes never reach the next; the
    // neighbour checks expect its untouched bytes to read zero.
    void init()
    {
        item_ = std::make_unique<TRAMMemoryItem>();
        item_->SetSize(300);
        item_->SetName(QStringLiteral("RAM"));
    }

    // Each row loads two bytes at address 40. A two-bit stBits field gives three values: the
    // higher bit set reads 2 whatever the lower bit is, the lower bit alone reads 1, and neither
    // reads 0, so 0x40 and 0x60 at bit 5 both read 2. stHL reads the high byte first (0x12 0x34 is
    // 0x1234, 4660), st2Bytes the low byte first (0x3412, 13330), and stFloat only its first byte.
    void loadValue_data()
    {
        QTest::addColumn<TDataType>("type");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("expected");

        QTest::newRow("bit 3 set") << stBit << 3 << QByteArray("\x08\x00", 2) << 1;
        QTest::newRow("bit 3 clear") << stBit << 3 << QByteArray("\xF7\x00", 2) << 0;
        QTest::newRow("bits 5: 0x40 high set") << stBits << 5 << QByteArray("\x40\x00", 2) << 2;
        QTest::newRow("bits 5: 0x60 both set") << stBits << 5 << QByteArray("\x60\x00", 2) << 2;
        QTest::newRow("bits 5: 0x20 low set") << stBits << 5 << QByteArray("\x20\x00", 2) << 1;
        QTest::newRow("bits 5: 0x00") << stBits << 5 << QByteArray("\x00\x00", 2) << 0;
        QTest::newRow("bits 3: 0x18") << stBits << 3 << QByteArray("\x18\x00", 2) << 2;
        QTest::newRow("low nibble") << stByteLo << 0 << QByteArray("\x35\x00", 2) << 5;
        QTest::newRow("high nibble") << stByteHi << 0 << QByteArray("\x35\x00", 2) << 3;
        QTest::newRow("byte") << stByte << 0 << QByteArray("\xC8\x77", 2) << 200;
        QTest::newRow("float is the byte") << stFloat << 0 << QByteArray("\xA7\x99", 2) << 0xA7;
        QTest::newRow("hl 0x12 0x34") << stHL << 0 << QByteArray("\x12\x34", 2) << 4660;
        QTest::newRow("2bytes 0x12 0x34") << st2Bytes << 0 << QByteArray("\x12\x34", 2) << 13330;
        QTest::newRow("2bytes max") << st2Bytes << 0 << QByteArray("\xFF\xFF", 2) << 65535;
    }

    void loadValue()
    {
        QFETCH(TDataType, type);
        QFETCH(int, bit);
        QFETCH(QByteArray, bytes);
        QFETCH(int, expected);
        TTestControl control;
        Bind(control, 2, mlRam, 40, type, static_cast<TStartBit>(bit));
        control.SetMem(item_.get());
        Put(*item_, 40, bytes);
        control.LoadData();
        QCOMPARE(control.Value, expected);
    }

    // Each row stores into two bytes at address 100 and gives both bytes afterwards, so the byte a
    // type leaves alone is checked too. For stBits, 2 sets both bits of the field and 1 sets only
    // the lower: 2 at bit 5 turns 0x9F into 0xFF, and 1 stored into 0xFF clears bit 6 to give
    // 0xBF. 600 is 0x0258, which stHL writes as 0x02 0x58.
    void storeValue_data()
    {
        QTest::addColumn<TDataType>("type");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("bit 0 set")
            << stBit << 0 << QByteArray("\xF0\x55", 2) << 1 << QByteArray("\xF1\x55", 2);
        QTest::newRow("bit 7 clear")
            << stBit << 7 << QByteArray("\xFF\x55", 2) << 0 << QByteArray("\x7F\x55", 2);
        QTest::newRow("bits 5: 2 into 0x9F")
            << stBits << 5 << QByteArray("\x9F\x00", 2) << 2 << QByteArray("\xFF\x00", 2);
        QTest::newRow("bits 5: 1 into 0xFF")
            << stBits << 5 << QByteArray("\xFF\x00", 2) << 1 << QByteArray("\xBF\x00", 2);
        QTest::newRow("bits 3: 1 into 0x18")
            << stBits << 3 << QByteArray("\x18\x00", 2) << 1 << QByteArray("\x08\x00", 2);
        QTest::newRow("bits 0: 0 into 0xFF")
            << stBits << 0 << QByteArray("\xFF\x00", 2) << 0 << QByteArray("\xFC\x00", 2);
        QTest::newRow("high nibble 0x0A into 0x35")
            << stByteHi << 0 << QByteArray("\x35\x00", 2) << 0x0A << QByteArray("\xA5\x00", 2);
        QTest::newRow("low nibble 0x0A into 0x35")
            << stByteLo << 0 << QByteArray("\x35\x00", 2) << 0x0A << QByteArray("\x3A\x00", 2);
        QTest::newRow("byte") << stByte << 0 << QByteArray("\x00\x66", 2) << 0xC3
                              << QByteArray("\xC3\x66", 2);
        QTest::newRow("float leaves the second byte")
            << stFloat << 0 << QByteArray("\x00\x66", 2) << 0xB4 << QByteArray("\xB4\x66", 2);
        QTest::newRow("hl 4660") << stHL << 0 << QByteArray("\x00\x00", 2) << 4660
                                 << QByteArray("\x12\x34", 2);
        QTest::newRow("2bytes 4660")
            << st2Bytes << 0 << QByteArray("\x00\x00", 2) << 4660 << QByteArray("\x34\x12", 2);
        QTest::newRow("hl 600") << stHL << 0 << QByteArray("\x00\x00", 2) << 600
                                << QByteArray("\x02\x58", 2);
    }

    void storeValue()
    {
        QFETCH(TDataType, type);
        QFETCH(int, bit);
        QFETCH(QByteArray, before);
        QFETCH(int, value);
        QFETCH(QByteArray, after);
        TTestControl control;
        Bind(control, 2, mlRam, 100, type, static_cast<TStartBit>(bit));
        control.SetMem(item_.get());
        Put(*item_, 100, before);
        // Setting Value directly bypasses UserSets, so no broadcast or modified flag takes part in
        // the store.
        control.Value = value;
        control.StoreData();
        QCOMPARE(Image(*item_, 100, 2), after);
        // Neighbours are never touched.
        QCOMPARE(item_->Image()[99], std::uint8_t{0});
        QCOMPARE(item_->Image()[102], std::uint8_t{0});
    }

    void bitFieldsRoundTrip()
    {
        // Every value of every bit field survives a store and a load, whatever the other bits.
        for (TDataType type : {stBit, stBits, stByteLo, stByteHi}) {
            // The largest value each field holds: one bit, the three-valued two-bit field, and a
            // nibble.
            const int maxValue = type == stBit ? 1 : type == stBits ? 2 : 15;
            // stBits uses its start bit and the bit above it (bit 5 covers 0x20 and 0x40), so
            // start 7 is left out.
            for (int bit = 0; bit < (type == stBits ? 7 : 8); ++bit) {
                // The surrounding bits are all clear, all set, then mixed, to show that a store
                // keeps them.
                for (int other : {0x00, 0xFF, 0xA5}) {
                    for (int v = 0; v <= maxValue; ++v) {
                        TTestControl control;
                        Bind(control, 2, mlRam, 10, type, static_cast<TStartBit>(bit));
                        control.SetMem(item_.get());
                        item_->Data()[10] = static_cast<std::uint8_t>(other);
                        control.Value = v;
                        control.StoreData();
                        // No field can load -1, so a load that left Value unchanged would fail the
                        // comparison.
                        control.Value = -1;
                        control.LoadData();
                        QCOMPARE(control.Value, v);
                    }
                }
            }
        }
    }

    // stBitArray takes the field's start from StartBit and its width from MaxVal. Each row gives
    // the byte before, the value loaded from it, a value to store and the byte after. In the first
    // row, bits 6..7 of 0x8C (1000 1100) are binary 10, which loads as 2; storing 3 sets both bits
    // and gives 0xCC.
    void bitField_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("after");
        // Byte 16 of the transceiver: bits 6..7, 4..5 and the low nibble are three settings.
        QTest::newRow("bits 6..7 of 0x8C") << 6 << 2 << 0x8C << 2 << 3 << 0xCC;
        QTest::newRow("bits 4..5 of 0x8C") << 4 << 2 << 0x8C << 0 << 1 << 0x9C;
        QTest::newRow("bits 0..1 of 0xFF") << 0 << 2 << 0xFF << 3 << 0 << 0xFC;
        QTest::newRow("bits 5..7 of 0x47") << 5 << 3 << 0x47 << 2 << 7 << 0xE7;
        QTest::newRow("bits 4..6 keep bit 7") << 4 << 3 << 0x80 << 0 << 5 << 0xD0;
        QTest::newRow("bits 0..2 of 0x07") << 0 << 3 << 0x07 << 7 << 2 << 0x02;
        QTest::newRow("one bit") << 3 << 1 << 0x08 << 1 << 0 << 0x00;
        QTest::newRow("whole byte") << 0 << 8 << 0x5A << 0x5A << 0xA5 << 0xA5;
        // A value wider than its field writes its low bits only.
        QTest::newRow("value too wide") << 4 << 2 << 0x00 << 0 << 7 << 0x30;
        // A field running past bit 7 ends there.
        QTest::newRow("cut at bit 7") << 6 << 4 << 0xC1 << 3 << 0 << 0x01;
    }

    void bitField()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, before);
        QFETCH(int, loaded);
        QFETCH(int, value);
        QFETCH(int, after);
        TTestControl control;
        // count is passed as MaxVal, the field's width.
        Bind(control, 5, mlRam, 16, stBitArray, static_cast<TStartBit>(start), count);
        control.SetMem(item_.get());
        item_->Data()[16] = static_cast<std::uint8_t>(before);
        control.LoadData();
        QCOMPARE(control.Value, loaded);
        control.Value = value;
        control.StoreData();
        QCOMPARE(int(item_->Image()[16]), after);
        // Bytes 15 and 17 stay zero: the field never spills out of its byte.
        QCOMPARE(int(item_->Image()[15]), 0);
        QCOMPARE(int(item_->Image()[17]), 0);
        // The mask is count ones shifted to start and cut to eight bits; for start 6 and count 4
        // that is 0x3C0 & 0xFF, which is 0xC0.
        QCOMPARE(int(BitFieldMask(start, count)), 0xFF & (((1 << count) - 1) << start));
    }

    // Settings sharing one byte (two bit fields, a nibble and a bit, as on the transceiver's
    // byte 28 and 16) each change their own bits: every value of every field survives a
    // store and a load, and the others keep theirs.
    void bitFieldsShareAByte()
    {
        TTestControl nibble(QStringLiteral("Nibble"));
        TTestControl high(QStringLiteral("High"));
        TTestControl middle(QStringLiteral("Middle"));
        TTestControl bit(QStringLiteral("Bit"));
        Bind(nibble, 5, mlRam, 28, stByteLo);
        Bind(high, 5, mlRam, 28, stBitArray, sb6, 2);
        Bind(middle, 5, mlRam, 28, stBitArray, sb4, 2);
        // bit reads bit 6, the lower bit of high's field, so bit and high overlap on purpose.
        Bind(bit, 5, mlRam, 28, stBit, sb6);
        for (TTestControl *c : {&nibble, &high, &middle, &bit})
            c->SetMem(item_.get());
        for (int other : {0x00, 0xFF, 0xA5, 0x5A}) {
            for (int v = 0; v < 4; ++v) {
                item_->Data()[28] = static_cast<std::uint8_t>(other);
                middle.Value = v;
                middle.StoreData();
                // middle owns bits 4..5 (0x30). For other 0xA5 and v 2, the byte becomes 0x85 |
                // 0x20, which is 0xA5.
                const int expected = (other & ~0x30) | v << 4;
                QCOMPARE(int(item_->Image()[28]), expected);
                for (TTestControl *c : {&nibble, &high, &middle, &bit})
                    c->LoadData();
                QCOMPARE(middle.Value, v);
                // The other fields still read what other put there, so middle's store left their
                // bits alone.
                QCOMPARE(nibble.Value, other & 0x0F);
                QCOMPARE(high.Value, other >> 6);
                QCOMPARE(bit.Value, other >> 6 & 1);
            }
        }
        // Starting from zero, nibble 9, high 2 (0x80) and middle 1 (0x10) together give 0x99.
        item_->Data()[28] = 0x00;
        nibble.Value = 9;
        high.Value = 2;
        middle.Value = 1;
        for (TTestControl *c : {&nibble, &high, &middle})
            c->StoreData();
        QCOMPARE(int(item_->Image()[28]), 0x99);
    }

    // stString reads at most MaxVal bytes and stops at the first zero; a string that fills MaxVal
    // has no zero. The code-page row checks that bytes outside ASCII come out as the expected
    // text.
    void strings_data()
    {
        QTest::addColumn<int>("maxVal");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("ended by zero") << 14 << QByteArray("ABC\0X", 5) << QStringLiteral("ABC");
        QTest::newRow("zero in the middle") << 4 << QByteArray("AB\0C", 4) << QStringLiteral("AB");
        QTest::newRow("fills MaxVal") << 4 << QByteArray("ABCD", 4) << QStringLiteral("ABCD");
        QTest::newRow("code page 1251")
            << 8 << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\0", 7) << QString::fromUtf16(u"Привет");
        QTest::newRow("empty") << 6 << QByteArray("\0", 1) << QString();
    }

    void strings()
    {
        QFETCH(int, maxVal);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TTestControl control;
        Bind(control, 3, mlRam, 50, stString, sb0, maxVal);
        control.SetMem(item_.get());
        // A byte right after the string must never be read or written.
        item_->Data()[50 + maxVal] = 0x58;
        Put(*item_, 50, bytes);
        control.LoadData();
        QCOMPARE(control.Text, text);

        // Filling the field with 0x77 first shows that the store writes every one of its MaxVal
        // bytes.
        Put(*item_, 50, QByteArray(maxVal, '\x77'));
        control.StoreData();
        // The bytes the store must produce are the loaded text up to its zero, padded with zeros
        // to MaxVal. For "ended by zero" that is ABC and eleven zeros, so the X read before
        // becomes zero.
        QByteArray expected = bytes.left(maxVal);
        const qsizetype end = expected.indexOf('\0');
        if (end >= 0) expected.truncate(end);
        expected.append(QByteArray(maxVal - expected.size(), '\0'));
        QCOMPARE(Image(*item_, 50, maxVal), expected);
        QCOMPARE(item_->Image()[static_cast<std::size_t>(50 + maxVal)], std::uint8_t{0x58});
    }

    void shortTextIsZeroPadded()
    {
        TTestControl control;
        Bind(control, 3, mlRam, 0, stString, sb0, 14);
        control.SetMem(item_.get());
        // A Z in every byte shows which bytes the store replaced.
        Put(*item_, 0, QByteArray(14, 'Z'));
        control.Text = QStringLiteral("Hi");
        control.StoreData();
        QCOMPARE(Image(*item_, 0, 14), QByteArray("Hi").append(QByteArray(12, '\0')));
    }

    void textOutsideCodePageIsRefused()
    {
        TTestControl control(QStringLiteral("kvmText"));
        Bind(control, 3, mlRam, 0, stString, sb0, 8);
        control.SetMem(item_.get());
        Put(*item_, 0, QByteArray("OLD\0", 4));
        control.Text = QString::fromUtf16(u"日本");
        try {
            // StoreString is called outside GuardInit so that its own message is the one checked.
            StoreString(control, control.Text);
            QFAIL("no error for a text outside the code page");
        } catch (const EComp &e) {
            // The message starts with the component name, followed by its caption in parentheses.
            QVERIFY(e.Text().startsWith(QStringLiteral("kvmText (Caption): ")));
        }
        // Nothing was written instead of the characters.
        QCOMPARE(Image(*item_, 0, 4), QByteArray("OLD\0", 4));
    }

    void arrays()
    {
        TTestControl control;
        Bind(control, 3, mlRam, 20, stArray, sb0, 5);
        control.SetMem(item_.get());
        Put(*item_, 20, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
        control.LoadData();
        // MaxVal 5 limits the load to five bytes; the sixth byte, 0x06, is left out.
        QCOMPARE(control.Bytes, QByteArray("\x01\x02\x03\x04\x05", 5));
        control.Bytes = QByteArray("\xAA\xBB", 2);
        control.StoreData();
        // A two-byte store zero-fills the other three bytes of the field, and the sixth byte keeps
        // 0x06.
        QCOMPARE(Image(*item_, 20, 6), QByteArray("\xAA\xBB\x00\x00\x00\x06", 6));
    }

    // The columns are int so that the row beyond the enum (12) can be given. Bit and nibble types
    // take one byte whatever MaxVal is (the bit row gives 9). stFloat, st2Bytes and stHL take two,
    // strings and arrays take MaxVal, a bit array takes one byte, and an unknown type takes zero.
    void dataSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("maxVal");
        QTest::addColumn<int>("size");
        QTest::newRow("bit") << int(stBit) << 9 << 1;
        QTest::newRow("bits") << int(stBits) << 0 << 1;
        QTest::newRow("byte lo") << int(stByteLo) << 0 << 1;
        QTest::newRow("byte hi") << int(stByteHi) << 0 << 1;
        QTest::newRow("byte") << int(stByte) << 0 << 1;
        QTest::newRow("float covers two") << int(stFloat) << 0 << 2;
        QTest::newRow("2bytes") << int(st2Bytes) << 0 << 2;
        QTest::newRow("hl") << int(stHL) << 0 << 2;
        QTest::newRow("string") << int(stString) << 14 << 14;
        QTest::newRow("date") << int(stDate) << 0 << 1;
        QTest::newRow("array") << int(stArray) << 8 << 8;
        QTest::newRow("bit array covers its byte") << int(stBitArray) << 3 << 1;
        QTest::newRow("beyond the types") << 12 << 5 << 0;
    }

    void dataSize()
    {
        QFETCH(int, type);
        QFETCH(int, maxVal);
        QFETCH(int, size);
        TTestControl control;
        // Only DataType and MaxVal are set; GetDataSize needs no memory item.
        control.Binding().DataType = static_cast<TDataType>(type);
        control.Binding().MaxVal = maxVal;
        QCOMPARE(control.GetDataSize(), size);
    }

    void invalidType_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("date") << int(stDate);
        QTest::newRow("unknown") << 12;
    }

    void invalidType()
    {
        QFETCH(int, type);
        TTestControl control(QStringLiteral("KVRadioGroup7"));
        Bind(control, 5, mlRam, 0, static_cast<TDataType>(type));
        control.SetMem(item_.get());
        try {
            // LoadData refuses the type before GuardInit, so the message has the name and the type
            // number but not the caption that the wrapped error adds.
            control.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(),
                     QString::fromUtf16(u"KVRadioGroup7: Недопустимый тип данных (%1)").arg(type));
        }
        // The numeric codec refuses it the same way.
        QVERIFY_THROWS_EXCEPTION(EComp, LoadValue(control));
        QVERIFY_THROWS_EXCEPTION(EComp, StoreValue(control, 1));
    }

    void initErrors()
    {
        TTestControl control(QStringLiteral("KVCheckBox3"));
        Bind(control, 2, mlRam, 10, stByte);
        // All three failures below, whatever their cause, come out as this one wrapped message
        // with name and caption.
        const QString expected = QString::fromUtf16(u"KVCheckBox3 (Caption): Ошибка инициализации");
        // No memory item attached.
        try {
            control.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(), expected);
        }
        // An address outside the memory.
        control.SetMem(item_.get());
        // A stHL at 299 needs bytes 299 and 300, but the 300-byte item ends at 299.
        control.SetAddr(299);
        control.SetDataType(stHL);
        try {
            control.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(), expected);
        }
        // A settings memory refuses to store a byte it never read.
        TEEMemoryItem settings;
        settings.SetSize(64);
        control.SetMem(&settings);
        control.SetAddr(4);
        control.SetDataType(stByte);
        try {
            control.StoreData();
            QFAIL("no error");
        } catch (const EComp &e) {
            QCOMPARE(e.Text(), expected);
        }
        try {
            // Called directly, SetByte raises its own EKorvan, which names the address in
            // lowercase hex (0x1A as 1a).
            settings.SetByte(0x1A, 1);
            QFAIL("no error");
        } catch (const EKorvan &e) {
            QCOMPARE(e.Text(), QString::fromUtf16(u"Запись в непрочитанную память по адресу 1a"));
        }
    }

    // ReadOnlyAddr names a flag byte and ReadOnlyBit a bit in it: a clear bit makes the control
    // read-only, a set bit leaves it writable. Address 0 means no flag, even though bit 0 of byte
    // 0 is clear here, and an item that is not on the bus is never read-only.
    void readOnlyRule_data()
    {
        QTest::addColumn<int>("roAddr");
        QTest::addColumn<int>("roBit");
        QTest::addColumn<int>("flagByte");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("readOnly");

        QTest::newRow("no flag address, byte 0 is 0") << 0 << 0 << 0x00 << true << false;
        QTest::newRow("flag bit 2 clear") << 256 << 2 << 0xFB << true << true;
        QTest::newRow("flag bit 2 set") << 256 << 2 << 0x04 << true << false;
        QTest::newRow("flag bit 7 clear") << 270 << 7 << 0x7F << true << true;
        QTest::newRow("not on the bus") << 256 << 2 << 0xFB << false << false;
    }

    void readOnlyRule()
    {
        QFETCH(int, roAddr);
        QFETCH(int, roBit);
        QFETCH(int, flagByte);
        QFETCH(bool, live);
        QFETCH(bool, readOnly);

        // The channel attached to the item carries Live, which these rows use to put the item on
        // the bus or take it off.
        TLanRW channel;
        channel.Live = live;
        item_->SetRW(&channel);
        TTestControl control;
        Bind(control, 2, mlRam, 5, stByte);
        control.Binding().ReadOnlyAddr = roAddr;
        control.Binding().ReadOnlyBit = static_cast<TStartBit>(roBit);
        control.SetMem(item_.get());
        item_->Data()[roAddr] = static_cast<std::uint8_t>(flagByte);
        QCOMPARE(control.IsReadOnly(), readOnly);
        control.LoadData();
        // LoadData changes Enabled only while the item is on the bus, so off the bus Enabled keeps
        // its initial true.
        QCOMPARE(control.Enabled, live ? !readOnly : true);
        // The channel is detached before it goes away at the end of the function, because item_
        // lives on until cleanup.
        item_->SetRW(nullptr);
    }

    void readOnlyValueIsNotStored()
    {
        TLanRW channel;
        item_->SetRW(&channel);
        TTestControl control;
        Bind(control, 2, mlRam, 5, stByte);
        control.Binding().ReadOnlyAddr = 256;
        control.Binding().ReadOnlyBit = sb0;
        control.SetMem(item_.get());
        item_->Data()[5] = 0x11;
        // Bit 0 of flag byte 256 is clear, so the control is read-only and LoadData disables it.
        item_->Data()[256] = 0x00;
        control.LoadData();
        QVERIFY(!control.Enabled);
        control.Value = 0x99;
        // A disabled TTestControl returns from StoreData before writing, so byte 5 keeps 0x11.
        control.StoreData();
        QCOMPARE(item_->Image()[5], std::uint8_t{0x11});
        item_->SetRW(nullptr);
    }

    // Assign copies the location fields Addr, DataType, LanAddr, MemID and StartBit and leaves
    // MaxVal, the read-only flag and the update settings at their defaults. AssignAll copies those
    // fields as well.
    void assignCopiesTheLocationOnly()
    {
        TComponentData a;
        a.Addr = 7;
        a.DataType = stHL;
        a.LanAddr = 3;
        a.MemID = mlFlash;
        a.StartBit = sb6;
        a.MaxVal = 9;
        a.ReadOnlyAddr = 260;
        a.ReadOnlyBit = sb3;
        a.AutoUpdate = true;
        a.UpdateInterval = 1;
        TComponentData b;
        b.Assign(a);
        QCOMPARE(b.Addr, 7);
        QCOMPARE(b.DataType, stHL);
        QCOMPARE(b.LanAddr, std::uint8_t{3});
        QCOMPARE(b.MemID, mlFlash);
        QCOMPARE(b.StartBit, sb6);
        QCOMPARE(b.MaxVal, 0);
        QCOMPARE(b.ReadOnlyAddr, 0);
        QCOMPARE(b.AutoUpdate, false);
        TComponentData c;
        c.AssignAll(a);
        QCOMPARE(c.MaxVal, 9);
        QCOMPARE(c.ReadOnlyAddr, 260);
        QCOMPARE(c.ReadOnlyBit, sb3);
        QCOMPARE(c.UpdateInterval, 1);
        QVERIFY(SameLocation(a, c));
    }

    // Only Addr, DataType, LanAddr, StartBit, MaxVal and MemID make up a location; the read-only
    // and update fields can differ without effect. MaxVal counts here even though Assign leaves it
    // out.
    void sameLocation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << QString() << true;
        QTest::newRow("Addr") << QStringLiteral("Addr") << false;
        QTest::newRow("DataType") << QStringLiteral("DataType") << false;
        QTest::newRow("LanAddr") << QStringLiteral("LanAddr") << false;
        QTest::newRow("StartBit") << QStringLiteral("StartBit") << false;
        QTest::newRow("MaxVal") << QStringLiteral("MaxVal") << false;
        QTest::newRow("MemID") << QStringLiteral("MemID") << false;
        QTest::newRow("ReadOnlyAddr ignored") << QStringLiteral("ReadOnlyAddr") << true;
        QTest::newRow("ReadOnlyBit ignored") << QStringLiteral("ReadOnlyBit") << true;
        QTest::newRow("AutoUpdate ignored") << QStringLiteral("AutoUpdate") << true;
        QTest::newRow("UpdateInterval ignored") << QStringLiteral("UpdateInterval") << true;
    }

    void sameLocation()
    {
        QFETCH(QString, field);
        QFETCH(bool, same);
        TComponentData a;
        a.Addr = 10;
        a.DataType = stBits;
        a.LanAddr = 2;
        a.StartBit = sb4;
        a.MaxVal = 0;
        a.MemID = mlExt;
        TComponentData b;
        // b starts as a full copy, then only the named field changes.
        b.AssignAll(a);
        if (field == QLatin1String("Addr"))
            b.Addr = 11;
        else if (field == QLatin1String("DataType"))
            b.DataType = stBit;
        else if (field == QLatin1String("LanAddr"))
            b.LanAddr = 3;
        else if (field == QLatin1String("StartBit"))
            b.StartBit = sb5;
        else if (field == QLatin1String("MaxVal"))
            b.MaxVal = 1;
        else if (field == QLatin1String("MemID"))
            b.MemID = mlInt;
        else if (field == QLatin1String("ReadOnlyAddr"))
            b.ReadOnlyAddr = 256;
        else if (field == QLatin1String("ReadOnlyBit"))
            b.ReadOnlyBit = sb1;
        else if (field == QLatin1String("AutoUpdate"))
            b.AutoUpdate = true;
        else if (field == QLatin1String("UpdateInterval"))
            b.UpdateInterval = 5;
        QCOMPARE(SameLocation(a, b), same);
        QCOMPARE(SameLocation(b, a), same);
    }

    void siblingsFollowEachOther()
    {
        TTestControl first(QStringLiteral("a"));
        TTestControl second(QStringLiteral("b"));
        korvan::test::TOtherTestControl otherClass(QStringLiteral("c"));
        TTestControl otherPlace(QStringLiteral("d"));
        for (TTestControl *c :
             {&first, &second, static_cast<TTestControl *>(&otherClass), &otherPlace}) {
            Bind(*c, 2, mlRam, 30, stBit, sb1);
            c->SetMem(item_.get());
            item_->AddListener(c);
        }
        // otherPlace moves to byte 31, out of the shared location.
        otherPlace.SetAddr(31);
        // first's UserSets broadcasts to second (same class, same location), and second's UserSets
        // broadcasts back. first already holds 1, so its sync ends the round. otherClass shares
        // the location but not the class, so it receives nothing.
        first.UserSets(1);
        QCOMPARE(second.Value, 1);
        QCOMPARE(second.Bold, true);
        QCOMPARE(otherClass.Value, 0);
        QCOMPARE(otherPlace.Value, 0);
        // The sibling's echo reaches the first control once and ends there (equal value).
        QCOMPARE(second.Syncs, 1);
        QCOMPARE(first.Syncs, 1);
        QCOMPARE(otherClass.Syncs, 0);
        QCOMPARE(otherPlace.Syncs, 0);
        second.UserSets(0);
        QCOMPARE(first.Value, 0);
        // Back at the default 0, the bold marker clears.
        QCOMPARE(first.Bold, false);
    }

    void detachingKeepsListsHonest()
    {
        auto control = std::make_unique<TTestControl>();
        Bind(*control, 2, mlRam, 1, stByte);
        control->SetMem(item_.get());
        item_->AddListener(control.get());
        QCOMPARE(item_->Listeners().size(), std::size_t{1});
        // Re-attaching elsewhere leaves the old item.
        TRAMMemoryItem other;
        other.SetSize(4);
        control->SetMem(&other);
        other.AddListener(control.get());
        QVERIFY(item_->Listeners().empty());
        // A destroyed control leaves its item.
        control.reset();
        QVERIFY(other.Listeners().empty());
        // A destroyed item detaches its controls.
        TTestControl survivor;
        {
            TRAMMemoryItem shortLived;
            shortLived.SetSize(4);
            survivor.SetMem(&shortLived);
            shortLived.AddListener(&survivor);
        }
        // Destroying the item reset the control's memory to null.
        QCOMPARE(survivor.GetMem(), nullptr);
        survivor.ReloadData(); // does nothing while unattached
        QCOMPARE(survivor.Loads, 0);
    }

    // Drops the item after each test function, before init makes the next one.
    void cleanup() { item_.reset(); }

private:
    // The RAM item each test function binds to; made in init and dropped in cleanup.
    std::unique_ptr<TRAMMemoryItem> item_;
};

QTEST_GUILESS_MAIN(TstBoundCodec)
#include "tst_boundcodec.moc"
