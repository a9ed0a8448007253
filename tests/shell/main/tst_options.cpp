/*
 * Tests the options store: constructor values, defaults loaded from an empty store, a full
 * save-and-load round trip, where values land in the platform settings, fallback for empty or
 * unreadable stored strings, and the colour helpers. Before each test, init points the user-scope
 * native and INI settings paths at a fresh temporary directory, so every test starts from an empty
 * store; cleanup deletes that directory. The integer luminance shift is checked against a
 * floating-point HLS conversion defined in the anonymous namespace, within a tolerance of a few
 * units.
 */
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "shell/main/colors.h"
#include "shell/main/optionsdata.h"
#include "shell/main/regdef.h"

using namespace korvan;

namespace {

// Reference conversion in floating point (hue, lightness, saturation in 0..1), independent of
// the integer arithmetic under test.
void FloatRgbToHls(double r, double g, double b, double &h, double &l, double &s)
{
    // Greys (all channels equal) get hue and saturation zero. Example: r=1, g=0.5, b=0 gives mx=1,
    // mn=0, l=0.5, d=1, s=1 and h=0.5/6≈0.083.
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    if (mx == mn) {
        h = 0;
        s = 0;
        return;
    }
    const double d = mx - mn;
    // The saturation divisor depends on which half of the lightness range the colour is in, so s
    // stays within 0..1.
    s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    // The hue is first found in sixths (0..6) and can be negative when red is the maximum and blue
    // exceeds green; dividing by 6 and adding 1 brings it into 0..1.
    h /= 6;
    if (h < 0) h += 1;
}

double FloatHue(double m1, double m2, double h)
{
    // FloatShift passes h+1/3 and h-1/3, which can fall outside 0..1; taking the fractional part
    // wraps them back.
    h = h - std::floor(h);
    if (h < 1.0 / 6) return m1 + (m2 - m1) * h * 6;
    if (h < 0.5) return m2;
    if (h < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

QColor FloatShift(QColor c, int shift)
{
    double h, l, s;
    FloatRgbToHls(c.redF(), c.greenF(), c.blueF(), h, l, s);
    // The shift counts in steps of 1/240 of the lightness range, and the result is clamped.
    // Example: grey 100 is about 0.392, and +15 adds 0.0625, giving about 0.455, or roughly 116.
    l = std::clamp(l + shift / 240.0, 0.0, 1.0);
    // Grey has no hue to rebuild, so all three channels are set to the lightness.
    if (s == 0) return QColor::fromRgbF(float(l), float(l), float(l));
    // m2 and m1 are the upper and lower channel bounds; FloatHue interpolates between them for
    // each channel.
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return QColor::fromRgbF(float(FloatHue(m1, m2, h + 1.0 / 3)), float(FloatHue(m1, m2, h)),
                            float(FloatHue(m1, m2, h - 1.0 / 3)));
}

bool Near(QColor a, QColor b, int tolerance)
{
    // Each 0..255 channel is compared on its own; a colour passes only when every channel is
    // within the tolerance.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TstOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newObjectBeforeLoad();
    void cleanDefaults();
    void defaultColors_data();
    void defaultColors();
    void roundTrip();
    void storedUnderOrganisationApplicationAndGroup();
    void emptyStringReadsDefault();
    void unreadableValuesFallBack_data();
    void unreadableValuesFallBack();
    void luminanceShift_data();
    void luminanceShift();
    void colorConversions();

private:
    // Held by pointer so each test gets a new directory, and reset in cleanup removes it together
    // with anything written there.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TstOptions::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Both formats are redirected, so the store lands in the temporary directory whichever format
    // it uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
}

void TstOptions::cleanup()
{
    dir_.reset();
}

void TstOptions::newObjectBeforeLoad()
{
    // No Load: the constructor values differ from the loaded defaults, for example PortName "COM1"
    // instead of the adapter name, and every colour is zero.
    const TOptionsData options;
    QVERIFY(options.AnswerListCmd);
    QVERIFY(options.SaveLayout);
    QCOMPARE(options.PortName, QStringLiteral("COM1"));
    QVERIFY(!options.DataLostNotification);
    QVERIFY(!options.CheckUpdates);
    QVERIFY(options.LastDir.isEmpty());
    QCOMPARE(options.ModuleNameColor, 0);
    for (int c : options.Colors)
        QCOMPARE(c, 0);
}

void TstOptions::cleanDefaults()
{
    TOptionsData options;
    {
        // The settings object lives only in this block and is gone before the values are checked.
        TRegDef reg;
        options.Load(reg);
    }
    QVERIFY(options.AnswerListCmd);
    QVERIFY(options.SaveLayout);
    QCOMPARE(options.PortName, QStringLiteral("Korvan USB adapter"));
    QCOMPARE(options.ModuleNameColor, 16765369);
    QCOMPARE(options.ModuleNameGrColor, 16640976);
    // The log header default is a system colour, not a plain RGB value.
    QVERIFY(IsSystemColor(options.LogHeaderColor));
    QVERIFY(options.DataLostNotification);
    QVERIFY(options.LastDir.isEmpty());
    QVERIFY(options.CheckUpdates);
    QVERIFY(!options.DefaultLayoutRequested);
}

void TstOptions::defaultColors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");
    // Only these indices are checked against fixed values; colorConversions shows that other
    // missing indices are derived from the base colour.
    QTest::newRow("general") << 0 << 15793151;
    QTest::newRow("pc") << 1 << 15990015;
    QTest::newRow("main unit") << 2 << 11007486;
    QTest::newRow("gsm") << 3 << 12515551;
    QTest::newRow("slave") << 4 << 14017279;
    QTest::newRow("ts") << 5 << 16774399;
    QTest::newRow("validator") << 14 << 10873212;
    QTest::newRow("shock") << 20 << 11393263;
    QTest::newRow("microwave 1") << 21 << 16766640;
    QTest::newRow("microwave 2") << 22 << 16102597;
    QTest::newRow("tilt") << 23 << 15773888;
}

void TstOptions::defaultColors()
{
    QFETCH(int, index);
    QFETCH(int, expected);
    TOptionsData options;
    TRegDef reg;
    options.Load(reg);
    QCOMPARE(options.Color(index), expected);
}

void TstOptions::roundTrip()
{
    TOptionsData saved;
    saved.AnswerListCmd = false;
    saved.SaveLayout = false;
    saved.PortName = QStringLiteral("/dev/ttyUSB1");
    for (int i = 0; i < TOptionsData::ColorCount; ++i)
        saved.SetColor(i, 0x102030 + i);
    saved.ModuleNameColor = 1;
    saved.ModuleNameGrColor = 2;
    saved.LogHeaderColor = 3;
    saved.DataLostNotification = false;
    // Non-ASCII letters, a comma and spaces check that the string is stored intact.
    saved.LastDir = QStringLiteral("/home/пользователь/настройки, копия");
    saved.CheckUpdates = false;
    saved.DefaultLayoutRequested = true;
    {
        TRegDef reg;
        saved.Save(reg);
    }
    TOptionsData loaded;
    {
        TRegDef reg;
        loaded.Load(reg);
    }
    QCOMPARE(loaded.AnswerListCmd, false);
    QCOMPARE(loaded.SaveLayout, false);
    QCOMPARE(loaded.PortName, saved.PortName);
    for (int i = 0; i < TOptionsData::ColorCount; ++i)
        QCOMPARE(loaded.Color(i), 0x102030 + i);
    QCOMPARE(loaded.ModuleNameColor, 1);
    QCOMPARE(loaded.ModuleNameGrColor, 2);
    QCOMPARE(loaded.LogHeaderColor, 3);
    QCOMPARE(loaded.DataLostNotification, false);
    QCOMPARE(loaded.LastDir, saved.LastDir);
    QCOMPARE(loaded.CheckUpdates, false);
    // The default-layout request is never stored.
    QVERIFY(!loaded.DefaultLayoutRequested);
}

void TstOptions::storedUnderOrganisationApplicationAndGroup()
{
    TOptionsData options;
    options.PortName = QStringLiteral("sim");
    {
        TRegDef reg;
        options.Save(reg);
    }
    QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Oskora"),
                  QStringLiteral("Korvan"));
    QVERIFY(raw.fileName().startsWith(dir_->path()));
    QCOMPARE(raw.value(QStringLiteral("3/PortName")).toString(), QStringLiteral("sim"));
    QCOMPARE(raw.value(QStringLiteral("3/Color32")).toInt(), options.Color(32));
    QVERIFY(!raw.contains(QStringLiteral("PortName")));
}

void TstOptions::emptyStringReadsDefault()
{
    {
        TRegDef reg;
        // Empty strings are stored deliberately: an empty PortName reads back as the default, and
        // LastDir's default is itself empty.
        reg.WriteString(QStringLiteral("PortName"), QString());
        reg.WriteString(QStringLiteral("LastDir"), QString());
    }
    TOptionsData options;
    TRegDef reg;
    options.Load(reg);
    QCOMPARE(options.PortName, QStringLiteral("Korvan USB adapter"));
    QVERIFY(options.LastDir.isEmpty());
}

void TstOptions::unreadableValuesFallBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    // Each row spoils one stored value; all four values are then checked, so the spoiled one must
    // fall back and the others must stay as they were.
    QTest::newRow("bool as word") << QStringLiteral("DataLostNotification")
                                  << QStringLiteral("maybe");
    QTest::newRow("colour as word") << QStringLiteral("Color2") << QStringLiteral("blue");
    QTest::newRow("colour empty") << QStringLiteral("ModuleNameColor") << QString();
    QTest::newRow("colour with junk") << QStringLiteral("Color14") << QStringLiteral("12x");
}

void TstOptions::unreadableValuesFallBack()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    TOptionsData defaults;
    {
        TRegDef reg;
        defaults.Load(reg);
        // The store already holds defaults written by nothing else, and this single write makes
        // the only difference.
        reg.WriteString(name, stored);
    }
    TOptionsData options;
    TRegDef reg;
    options.Load(reg);
    QCOMPARE(options.DataLostNotification, defaults.DataLostNotification);
    QCOMPARE(options.Color(2), defaults.Color(2));
    QCOMPARE(options.Color(14), defaults.Color(14));
    QCOMPARE(options.ModuleNameColor, defaults.ModuleNameColor);
}

void TstOptions::luminanceShift_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("shift");
    QTest::newRow("base +1") << 15793151 << 1;
    QTest::newRow("base +3") << 15793151 << 3;
    QTest::newRow("base +7") << 15793151 << 7;
    QTest::newRow("base +32 saturates") << 15793151 << 32;
    QTest::newRow("mid blue +20") << BgrColor(40, 80, 200) << 20;
    QTest::newRow("dark red -10") << BgrColor(120, 10, 20) << -10;
    QTest::newRow("grey +15") << BgrColor(100, 100, 100) << 15;
}

void TstOptions::luminanceShift()
{
    QFETCH(int, color);
    QFETCH(int, shift);
    // The expected colour comes from the floating-point reference, not from the integer code under
    // test.
    const QColor expected = FloatShift(ToQColor(color), shift);
    const QColor actual = ToQColor(ShiftLuminance(color, shift));
    // Integer steps of 1/240 and rounding leave a few units of difference at most.
    QVERIFY2(Near(actual, expected, 3),
             qPrintable(actual.name() + QLatin1Char(' ') + expected.name()));
    const int before = RgbToHls(color).Luminance;
    const int after = RgbToHls(ShiftLuminance(color, shift)).Luminance;
    // The luminance moves by the shift, clamped at the ends of the range, to within 2 units.
    QVERIFY(std::abs(after - std::clamp(before + shift, 0, HlsMax)) <= 2);
}

void TstOptions::colorConversions()
{
    // Red sits in the low byte.
    QCOMPARE(ToQColor(0x0000FF), QColor(255, 0, 0));
    // Blue sits in the high byte, and FromQColor(1,2,3) on the next line packs to 0x030201.
    QCOMPARE(ToQColor(0xFF0000), QColor(0, 0, 255));
    QCOMPARE(FromQColor(QColor(1, 2, 3)), 0x030201);
    QVERIFY(IsSystemColor(SysWindowColor));
    QVERIFY(!IsSystemColor(15793151));

    // A colour missing from the store reads as the base colour with its luminance shifted by
    // the index: for index 7 the light base becomes lighter still.
    TOptionsData options;
    TRegDef reg;
    options.Load(reg);
    QCOMPARE(options.Color(7), ShiftLuminance(15793151, 7));
    QVERIFY(RgbToHls(options.Color(7)).Luminance > RgbToHls(15793151).Luminance);
    QVERIFY(Near(ToQColor(options.Color(7)), FloatShift(ToQColor(15793151), 7), 3));
    QCOMPARE(options.Color(6), ShiftLuminance(15793151, 6));
    // Index 6 is shifted by 6 from the base, so it must differ from index 0.
    QVERIFY(options.Color(6) != options.Color(0));
}

QTEST_MAIN(TstOptions)
#include "tst_options.moc"
