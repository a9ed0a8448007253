// The validator's line model: the conversions between its lines and the module's bytes, the
// live states and their bus monitor events, and the rules for line roles.

#include <QtTest>

#include "catalogue/validatorinputs.h"

using namespace korvan;
using namespace korvan::validator;

Q_DECLARE_METATYPE(std::vector<korvan::validator::TLiveEvent>)

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

class TstValidatorInputs : public QObject
{
    Q_OBJECT

private slots:
    void initialLines()
    {
        const TValidatorInputs m;
        const int bits[LineCount] = {4, 3, 2, 1, 0, 5};
        for (int i = 0; i < LineCount; ++i) {
            const TLine &l = m.Lines[std::size_t(i)];
            QCOMPARE(l.Index, i);
            QCOMPARE(int(l.Bit), bits[i]);
            QCOMPARE(l.PolaritySelectable, IsInputLine(i));
            QCOMPARE(int(l.Polarity), IsInputLine(i) ? 0 : 1);
            QCOMPARE(int(l.Inversion), IsInputLine(i) ? 0 : 4);
            QCOMPARE(int(l.Function), 0);
        }
        QCOMPARE(int(m.StatusLine), 4);
    }

    // Polarity byte: a set bit p is a negative line at p; the upper bits are always set.
    void polarity_data()
    {
        QTest::addColumn<int>("src");
        QTest::addColumn<QList<int>>("polarities"); // lines 1..4
        QTest::addColumn<int>("stored");
        QTest::newRow("0x0F all negative") << 0x0F << QList<int>{0, 0, 0, 0} << 0xFF;
        QTest::newRow("0x00 all positive") << 0x00 << QList<int>{1, 1, 1, 1} << 0xF0;
        QTest::newRow("0xF0 upper bits ignored") << 0xF0 << QList<int>{1, 1, 1, 1} << 0xF0;
        QTest::newRow("bit 3 is input 2") << 0x08 << QList<int>{0, 1, 1, 1} << 0xF8;
        QTest::newRow("bit 0 is input 5") << 0x01 << QList<int>{1, 1, 1, 0} << 0xF1;
    }
    void polarity()
    {
        QFETCH(int, src);
        QFETCH(QList<int>, polarities);
        QFETCH(int, stored);
        TValidatorInputs m;
        m.LoadUpDown(std::uint8_t(src));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(int(m.Lines[std::size_t(i + 1)].Polarity), polarities[i]);
        // The outputs keep theirs.
        QCOMPARE(int(m.Lines[0].Polarity), 1);
        QCOMPARE(int(m.Lines[5].Polarity), 1);
        QCOMPARE(int(m.StoreUpDown()), stored);
    }

    // Inversion and analog bytes: bits 0..3 per line, the upper four bits always set.
    void lowBits_data()
    {
        QTest::addColumn<bool>("analog");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("stored");
        QTest::newRow("inv 0x00") << false << 0x00 << 0xF0;
        QTest::newRow("inv 0x05") << false << 0x05 << 0xF5;
        QTest::newRow("inv 0xAF") << false << 0xAF << 0xFF;
        QTest::newRow("analog 0x00") << true << 0x00 << 0xF0;
        QTest::newRow("analog 0x06") << true << 0x06 << 0xF6;
        QTest::newRow("analog 0x3C") << true << 0x3C << 0xFC;
    }
    void lowBits()
    {
        QFETCH(bool, analog);
        QFETCH(int, src);
        QFETCH(int, stored);
        TValidatorInputs m;
        if (analog)
            m.LoadAnalogDigit(std::uint8_t(src));
        else
            m.LoadInv(std::uint8_t(src));
        QCOMPARE(int(analog ? m.StoreAnalogDigit() : m.StoreInv()), stored);
        // Line 2 (bit 2) follows bit 2.
        const TLine &l = m.Lines[2];
        QCOMPARE(int(analog ? l.Analog : l.Inversion), (src >> 2) & 1);
        // The outputs' inversion stays "not applicable".
        QCOMPARE(int(m.Lines[0].Inversion), 4);
    }

    // Role bytes: the line named takes the role, the one before gives it up; a byte out of
    // range names no line; lines with a role leave the code mask.
    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("mask");
        QTest::newRow("activation on input 2") << 1 << 0 << 1 << 0x37;
        QTest::newRow("delayed on input 5") << 2 << 3 << 4 << 0x3E;
        QTest::newRow("pin copy on input 3") << 3 << 1 << 2 << 0x3B;
        QTest::newRow("none") << 1 << 4 << -1 << 0x3F;
        QTest::newRow("out of range") << 1 << 200 << -1 << 0x3F;
    }
    void roles()
    {
        QFETCH(int, role);
        QFETCH(int, src);
        QFETCH(int, holder);
        QFETCH(int, mask);
        TValidatorInputs m;
        m.LoadMask(0x3F);
        // Input 4 held the role before. A load never changes the code mask byte.
        QCOMPARE(m.LoadRole(std::uint8_t(role), 2), TItems(0));
        QCOMPARE(int(m.Lines[3].Function), role);
        const TItems changed = m.LoadRole(std::uint8_t(role), std::uint8_t(src));
        QCOMPARE(m.HolderOf(std::uint8_t(role)), holder);
        for (int line = 1; line <= 4; ++line)
            QCOMPARE(int(m.Lines[std::size_t(line)].Function), line == holder ? role : 0);
        QCOMPARE(changed, TItems(0));
        QCOMPARE(int(m.CodeMask), 0x3F);
        QCOMPARE(int(m.EffectiveMask()), mask);
        QCOMPARE(int(m.RoleLine(std::uint8_t(role))), src);
        // A role byte out of range shows as unknown, never as a line.
        QCOMPARE(StatusText(std::array<std::uint8_t, 1>{std::uint8_t(src)}),
                 src == 4  ? U(u"нет")
                 : src > 4 ? U(u"?")
                           : U(u"вход %1").arg(src + 2));
    }

    // Load order does not matter: the mask loaded after the roles ends the same, and the byte
    // stays as the module has it.
    void maskRuleIndependentOfOrder()
    {
        TValidatorInputs a;
        a.LoadMask(0x3F);
        a.LoadRole(ActivationInput, 0);
        TValidatorInputs b;
        b.LoadRole(ActivationInput, 0);
        b.LoadMask(0x3F);
        QCOMPARE(int(a.EffectiveMask()), 0x37);
        QCOMPARE(int(b.EffectiveMask()), 0x37);
        QCOMPARE(int(a.CodeMask), 0x3F);
        QCOMPARE(int(b.CodeMask), 0x3F);
    }

    // A second read loads the mask (by address) while the first read's roles still stand:
    // a line whose role is gone keeps the mask bit the module has, and no other.
    void rereadAfterARoleIsGone()
    {
        for (const int mask : {0x3F, 0x37}) {
            TValidatorInputs m;
            m.LoadMask(0x3F);
            m.LoadRole(ActivationInput, 0); // input 2 (bit 3) holds the role
            QCOMPARE(int(m.EffectiveMask()), 0x37);
            m.LoadMask(std::uint8_t(mask));
            m.LoadRole(ActivationInput, NoLine);
            QCOMPARE(int(m.CodeMask), mask);
            QCOMPARE(MaskMemoryText([&] {
                         TMemoryImage image;
                         image.Bytes.assign(100, 0);
                         image.Bytes[6] = std::uint8_t(mask);
                         image.Bytes[57] = image.Bytes[60] = image.Bytes[69] = NoLine;
                         return image;
                     }()),
                     MaskText(std::array<std::uint8_t, 1>{m.CodeMask}));
        }
    }

    void outputRoleTexts_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("src");
        QTest::addColumn<QString>("text");
        QTest::newRow("out1 0") << 0 << 0 << U(u"Выход на пасивную блокировку");
        QTest::newRow("out1 1") << 0 << 1 << U(u"Выход на активную блокировку");
        QTest::newRow("out1 2 unknown") << 0 << 2 << U(u"?");
        QTest::newRow("out6 3") << 5 << 3 << U(u"Выход выключен ");
        QTest::newRow("out6 4") << 5 << 4 << U(u"Выход на инверсию блокировки №1");
        QTest::newRow("out6 5 unknown") << 5 << 5 << U(u"?");
        QTest::newRow("out6 255 unknown") << 5 << 255 << U(u"?");
    }
    void outputRoleTexts()
    {
        QFETCH(int, line);
        QFETCH(int, src);
        QFETCH(QString, text);
        TValidatorInputs m;
        m.Lines[std::size_t(line)].Function = std::uint8_t(src);
        QCOMPARE(m.RoleText(line), text);
        const std::array<std::uint8_t, 1> bytes{std::uint8_t(src)};
        QCOMPARE(line == 0 ? Output1Text(bytes) : Output6Text(bytes), text);
        // A menu choice out of range is refused.
        QCOMPARE(m.SetOutputRole(line, std::uint8_t(line == 0 ? 2 : 5)), TItems(0));
    }

    void overloadTexts_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        QTest::newRow("0x0C") << 0x0C << U(u"Были перегрузки на выходах 1 и 2");
        QTest::newRow("0x08") << 0x08 << U(u"Были перегрузки на выходе 2");
        QTest::newRow("0x04") << 0x04 << U(u"Были перегрузки на выходе 1");
        QTest::newRow("0xF3") << 0xF3 << QString();
        QTest::newRow("0x00") << 0x00 << QString();
    }
    void overloadTexts()
    {
        QFETCH(int, flags);
        QFETCH(QString, text);
        QCOMPARE(OverloadText(std::uint8_t(flags)), text);
    }

    // PIN positions: 1..9 are digits; anything else has none and stores 17.
    void pinDigits_data()
    {
        QTest::addColumn<int>("src");
        QTest::addColumn<int>("stored");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("9") << 9 << 9;
        QTest::newRow("0") << 0 << 17;
        QTest::newRow("17") << 17 << 17;
        QTest::newRow("10") << 10 << 17;
        QTest::newRow("255") << 255 << 17;
    }
    void pinDigits()
    {
        QFETCH(int, src);
        QFETCH(int, stored);
        TValidatorInputs m;
        m.Pin = {5, 5, 5};
        m.LoadPinDigit(1, std::uint8_t(src));
        QCOMPARE(int(m.StorePinDigit(1)), stored);
        QCOMPARE(int(m.StorePinDigit(0)), 5);
        const std::array<std::uint8_t, 3> bytes{5, std::uint8_t(src), 5};
        QCOMPARE(PinText(bytes), stored == 17 ? U(u"5-_-5") : QStringLiteral("5-%1-5").arg(src));
    }

    void pinDefaults()
    {
        for (int i = 0; i < PinLength; ++i) {
            const int d = TValidatorInputs::DefaultPinDigit(i);
            QVERIFY(d >= 1 && d <= 9);
        }
    }

    // Live states: the digital byte and the events it raises.
    void liveDigital_data()
    {
        QTest::addColumn<int>("polarities"); // the polarity byte loaded first
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<std::vector<TLiveEvent>>("events");
        QTest::newRow("no change") << 0x00 << 0x05 << 0x05 << std::vector<TLiveEvent>{};
        // Positive inputs: the logical byte is the raw byte.
        QTest::newRow("input bit 0 positive")
            << 0x00 << 0x00 << 0x01 << std::vector<TLiveEvent>{{0x81, 0x01, 1}};
        // Negative inputs (polarity 0) are inverted in the logical byte.
        QTest::newRow("input bit 0 negative")
            << 0x0F << 0x00 << 0x01 << std::vector<TLiveEvent>{{0x81, 0x0E, 1}};
        QTest::newRow("output bit 4")
            << 0x00 << 0x00 << 0x10 << std::vector<TLiveEvent>{{0x10, 0x10, 1}};
        QTest::newRow("output and input")
            << 0x00 << 0x00 << 0x21 << std::vector<TLiveEvent>{{0x21, 0x21, 1}, {0xA1, 0x21, 1}};
    }
    void liveDigital()
    {
        QFETCH(int, polarities);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(std::vector<TLiveEvent>, events);
        TValidatorInputs m;
        m.LoadUpDown(std::uint8_t(polarities));
        m.LoadStates(0, std::uint8_t(before));
        const std::vector<TLiveEvent> got = m.LoadStates(0, std::uint8_t(after));
        QCOMPARE(got.size(), events.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            QCOMPARE(int(got[i].B0), int(events[i].B0));
            QCOMPARE(int(got[i].B1), int(events[i].B1));
            QCOMPARE(int(got[i].B2), int(events[i].B2));
        }
        QCOMPARE(int(m.LastStates), after);
        for (const TLine &l : m.Lines)
            QCOMPARE(int(l.State), (after >> l.Bit) & 1);
    }

    void liveActiveLamp()
    {
        TValidatorInputs m;
        m.LoadUpDown(0x08); // input 2 negative, the others positive
        m.LoadStates(0, 0x00);
        QVERIFY(m.IsActive(1));  // negative at level 0
        QVERIFY(!m.IsActive(2)); // positive at level 0
        m.LoadStates(0, 0x0C);
        QVERIFY(!m.IsActive(1));
        QVERIFY(m.IsActive(2));
    }

    void liveAnalog()
    {
        TValidatorInputs m;
        auto e = m.LoadStates(1, 0x05);
        QCOMPARE(e.size(), std::size_t(1));
        QCOMPARE(int(e[0].B0), 0x05);
        QCOMPARE(int(e[0].B1), 0x05);
        QCOMPARE(int(e[0].B2), 2);
        e = m.LoadStates(1, 0x04);
        QCOMPARE(int(e[0].B0), 0x01);
        QCOMPARE(int(e[0].B1), 0x04);
        QVERIFY(m.LoadStates(1, 0x04).empty());
        e = m.LoadStates(2, 0x80);
        QCOMPARE(int(e[0].B2), 4);
        QCOMPARE(int(m.Channels[1][7].ChannelState), 1);
        QCOMPARE(int(m.Channels[0][2].ChannelState), 1);
        QCOMPARE(int(m.Channels[0][0].ChannelState), 0);
    }

    void analogLearned()
    {
        TValidatorInputs m;
        m.LoadAnalogLearned(0, 0x81);
        m.LoadAnalogLearned(1, 0x02);
        QCOMPARE(int(m.Channels[0][0].ChannelLearned), 1);
        QCOMPARE(int(m.Channels[0][7].ChannelLearned), 1);
        QCOMPARE(int(m.Channels[1][1].ChannelLearned), 1);
        QCOMPARE(int(m.StoreAnalogLearned(0)), 0x81);
        QCOMPARE(int(m.StoreAnalogLearned(1)), 0x02);
        QCOMPARE(AnalogLearnedText(std::array<std::uint8_t, 2>{0x81, 0x00}),
                 U(u"вход 1: 1, 8; вход 2: нет"));
    }

    // Input role choices.
    void chooseRole_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("timeZero");
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("statusLine");
        QTest::addColumn<int>("statusEnLine");
        QTest::addColumn<int>("mask");
        QTest::addColumn<bool>("changed");
        // Start: input 2 holds role 1, mask 0x37.
        QTest::newRow("activation moves to input 3")
            << 2 << 1 << false << 1 << 1 << 4 << 0x33 << true;
        QTest::newRow("delayed on input 4") << 3 << 2 << false << 2 << 0 << 2 << 0x35 << true;
        QTest::newRow("delayed refused at time 0")
            << 3 << 2 << true << 0 << 0 << 4 << 0x37 << false;
        QTest::newRow("delayed refused on role holder at time 0")
            << 1 << 2 << true << 1 << 0 << 4 << 0x37 << false;
        QTest::newRow("holder back to role 0") << 1 << 0 << false << 0 << 4 << 4 << 0x37 << true;
        QTest::newRow("same role does nothing") << 1 << 1 << false << 1 << 0 << 4 << 0x37 << false;
        QTest::newRow("role outside the menu") << 2 << 7 << false << 0 << 0 << 4 << 0x37 << false;
        QTest::newRow("not an input line") << 0 << 1 << false << 0 << 0 << 4 << 0x37 << false;
    }
    void chooseRole()
    {
        QFETCH(int, line);
        QFETCH(int, tag);
        QFETCH(bool, timeZero);
        QFETCH(int, function);
        QFETCH(int, statusLine);
        QFETCH(int, statusEnLine);
        QFETCH(int, mask);
        QFETCH(bool, changed);
        TValidatorInputs m;
        m.LoadMask(0x3F);
        m.LoadRole(ActivationInput, 0);
        QCOMPARE(int(m.EffectiveMask()), 0x37);
        const TItems items = m.ChooseInputRole(line, std::uint8_t(tag), timeZero);
        QCOMPARE(items != 0, changed);
        QCOMPARE(int(m.Lines[std::size_t(line)].Function), function);
        QCOMPARE(int(m.StatusLine), statusLine);
        QCOMPARE(int(m.StatusEnLine), statusEnLine);
        QCOMPARE(int(m.EffectiveMask()), mask);
        // The byte keeps the module's bits of the lines the choice did not touch (input 2,
        // bit 3, holds the role from the start).
        const bool choiceTaken = items != 0;
        for (int l = 1; l <= 4; ++l) {
            const TLine &li = m.Lines[std::size_t(l)];
            const bool touched = choiceTaken && (l == line || (l == 1 && m.HolderOf(1) != 1));
            if (!touched)
                QCOMPARE(int(m.CodeMask >> li.Bit & 1), 1);
        }
        // At most one line holds each role 1..3.
        for (std::uint8_t role = 1; role <= 3; ++role) {
            int holders = 0;
            for (const TLine &l : m.Lines)
                holders += IsInputLine(l.Index) && l.Function == role;
            QVERIFY(holders <= 1);
        }
    }

    // Switching input 3 to analog frees its role and shows it as analog input 1.
    void analogReleasesRole()
    {
        TValidatorInputs m;
        m.LoadMask(0x3F);
        m.LoadRole(ActivationInput, 1); // input 3 = line 2
        m.Lines[2].Polarity = 0;
        const TItems items = m.ToggleAnalog(2);
        QVERIFY(items & itAnalogDigit);
        QVERIFY(items & itStatus);
        QVERIFY(items & itUpDown);
        QCOMPARE(int(m.StatusLine), 4);
        QCOMPARE(int(m.Lines[2].Function), 0);
        QCOMPARE(int(m.Lines[2].Polarity), 1);
        QCOMPARE(m.RoleText(2), U(u"Аналоговый вход 1"));
        QVERIFY(m.AnalogInUse(0));
        QVERIFY(!m.AnalogInUse(1));
        // An analog line takes no role, no mask bit and no polarity change.
        QCOMPARE(m.ChooseInputRole(2, 1, false), TItems(0));
        QCOMPARE(m.ToggleMaskBit(2), TItems(0));
        QCOMPARE(m.TogglePolarity(2), TItems(0));
        // A role-0 line that becomes analog leaves the code mask.
        QCOMPARE(int(m.CodeMask & 0x02), 0x02);
        QVERIFY(m.ToggleAnalog(3) & itMask);
        QCOMPARE(int(m.CodeMask & 0x02), 0);
        // Back to digital: nothing else changes.
        QCOMPARE(m.ToggleAnalog(3), TItems(itAnalogDigit));
        // Only lines 2 and 3 can be analog.
        QCOMPARE(m.ToggleAnalog(1), TItems(0));
    }

    void maskBit()
    {
        TValidatorInputs m;
        m.LoadMask(0x3F);
        m.LoadRole(PinButtonCopy, 3); // input 5 = line 4, bit 0
        QCOMPARE(m.ToggleMaskBit(4), TItems(0));
        QCOMPARE(m.ToggleMaskBit(1), TItems(itMask));
        QCOMPARE(int(m.CodeMask), 0x37);
        QCOMPARE(int(m.EffectiveMask()), 0x36);
        QCOMPARE(m.ToggleMaskBit(0), TItems(0));
    }

    void polarityAndInversionToggles()
    {
        TValidatorInputs m;
        QCOMPARE(m.TogglePolarity(1), TItems(itUpDown));
        QCOMPARE(int(m.Lines[1].Polarity), 1);
        QCOMPARE(m.TogglePolarity(0), TItems(0)); // outputs are fixed
        QCOMPARE(m.ToggleInversion(4), TItems(itInv));
        QCOMPARE(int(m.StoreInv()), 0xF1);
        QCOMPARE(m.ToggleInversion(5), TItems(0));
    }
};

QTEST_GUILESS_MAIN(TstValidatorInputs)
#include "tst_validatorinputs.moc"
