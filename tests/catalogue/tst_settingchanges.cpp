// What a change of bytes means setting by setting: the changes a write or an undo makes, named
// with the values their pages show, and the settings changed but not written.

#include <QtTest>

#include "catalogue/catalogue.h"
#include "buslink/lanmsg.h"
#include "catalogue/settingchanges.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"

using namespace korvan;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

const TSetting *ByCaption(std::uint8_t address, TMemoryLocation mem, const QString &caption)
{
    for (const TSetting *s : TCatalogue::Program().SettingsOf(address, mem))
        if (s->Caption() == caption) return s;
    return nullptr;
}

// Two settings of one byte on bits of their own: the first such byte of a memory.
std::pair<const TSetting *, const TSetting *> SharedByte(std::uint8_t address,
                                                         TMemoryLocation mem)
{
    const auto settings = TCatalogue::Program().SettingsOf(address, mem);
    for (const TSetting *a : settings) {
        if (a->Bits().size() != 1) continue;
        for (const TSetting *b : settings) {
            if (b->Bits().size() != 1 || b->SamePlace(*a)) continue;
            if (a->Bits()[0].first == b->Bits()[0].first &&
                (a->Bits()[0].second & b->Bits()[0].second) == 0)
                return {a, b};
        }
    }
    return {};
}

// The main unit's settings memory, valid, with the module holding `module` everywhere.
TDeviceMemoryItem *ReadItem(TLanDevices &devices, std::uint8_t module = 0)
{
    TDeviceMemoryItem *item = devices.DeviceByAddr(AddrMain)->ItemByMemID(mlExt);
    item->SetUsedSize(item->Capacity());
    const std::vector<std::uint8_t> bytes(std::size_t(item->Capacity()), module);
    std::copy(bytes.begin(), bytes.end(), item->Data());
    item->SetModuleBytes(0, item->Capacity(), bytes.data());
    item->MarkRead(0, item->Capacity());
    item->SetValid(true);
    return item;
}

} // namespace

class TstSettingChanges : public QObject
{
    Q_OBJECT

private slots:
    // A write names exactly the settings whose shown value it changes: of two settings in one
    // byte only the one whose bits differ, a two-byte value changed in its second byte, and
    // nothing for bytes equal to the module's.
    void writeNamesOnlyChangedSettings()
    {
        TLanDevices devices;
        TDeviceMemoryItem *item = ReadItem(devices);
        const auto [a, b] = SharedByte(AddrMain, mlExt);
        QVERIFY(a && b);
        const int shared = a->Bits()[0].first;
        std::vector<std::uint8_t> bytes(item->Image());
        bytes[std::size_t(shared)] = a->Bits()[0].second;
        auto changes = WriteChanges(*item, {{shared, 1}}, bytes);
        QCOMPARE(changes.size(), std::size_t{1});
        QVERIFY(changes[0].Setting->SamePlace(*a));
        QVERIFY(changes[0].Before != changes[0].After);

        const TSetting *period = ByCaption(AddrMain, mlExt, U(u"Период импульсов тахометра (T)"));
        QVERIFY(period);
        QCOMPARE(period->Bits().size(), std::size_t{2});
        const int low = period->Bits()[1].first;
        bytes = item->Image();
        bytes[std::size_t(low)] = 0x01;
        changes = WriteChanges(*item, {{low, 1}}, bytes);
        QCOMPARE(changes.size(), std::size_t{1});
        QCOMPARE(changes[0].Setting, period);
        QCOMPARE(changes[0].Before, period->Value(TMemoryImage{item->Image(), {}}).Text);
        QCOMPARE(ChangeText(changes[0]),
                 QStringLiteral("%1: %2 → %3")
                     .arg(period->Caption(), changes[0].Before, changes[0].After));

        QVERIFY(WriteChanges(*item, {{0, 64}}, item->Image()).empty());
    }

    // Undo and history compare bytes of their own with the item's: the snapshot's old bytes
    // against the bytes the write sent.
    void historyComparesTheSnapshotsTwoSides()
    {
        TLanDevices devices;
        TDeviceMemoryItem *item = ReadItem(devices);
        const TSetting *horn = ByCaption(AddrMain, mlExt, U(u"Клаксон"));
        QVERIFY(horn);
        const auto [address, mask] = horn->Bits()[0];
        std::vector<std::uint8_t> before(item->Image()), after(item->Image());
        before[std::size_t(address)] = 0;
        after[std::size_t(address)] = mask;
        const auto changes = WriteChanges(*item, {{address, 1}}, before, after);
        QCOMPARE(changes.size(), std::size_t{1});
        QCOMPARE(ChangeText(changes[0]), U(u"Клаксон: нет → да"));
        QCOMPARE(ChangeText(changes[0], true), U(u"Клаксон (%1): нет → да").arg(horn->PageCaption()));
        // Listed with a limit, the rest counted.
        const std::vector<TSettingChange> many(7, changes[0]);
        const QStringList lines = ChangeLines(many, 5);
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.last(), U(u"и ещё 2 настройки"));
    }

    // Every setting has a name in the lists, and no two settings of a page share it.
    void everySettingIsNamedOnce()
    {
        std::map<QString, const TSetting *> seen;
        for (const TSetting &s : TCatalogue::Program().Settings()) {
            const QString name = SettingListName(s);
            QVERIFY2(!s.Caption().isEmpty(), qPrintable(s.PageName() + QLatin1Char('.') + s.Name()));
            const QString key = s.PageName() + QLatin1Char('/') + name;
            const auto it = seen.find(key);
            if (it != seen.end())
                QVERIFY2(it->second->SamePlace(s), qPrintable(key));
            seen[key] = &s;
        }
        const TSetting *sms = nullptr;
        for (const TSetting &s : TCatalogue::Program().Settings())
            if (s.PageName() == QLatin1String("GSMProperties") && s.Caption() == U(u"СМС"))
                sms = &s;
        QVERIFY(sms);
        QCOMPARE(SettingListName(*sms), sms->Category() + U(u": СМС"));
    }

    // Unwritten: due bits that differ from the module's or whose module byte is not known;
    // a byte changed and changed back is no longer due after DropUnchanged.
    void unwrittenFollowsTheModulesBytes()
    {
        TLanDevices devices;
        TDeviceMemoryItem *item = ReadItem(devices);
        const auto [a, b] = SharedByte(AddrMain, mlExt);
        QVERIFY(a && b);
        const auto [shared, maskA] = a->Bits()[0];
        QVERIFY(UnwrittenSettings(devices).empty());

        item->SetByte(shared, maskA);
        item->SetModified(true);
        auto unwritten = UnwrittenSettings(devices);
        QVERIFY(!unwritten.empty());
        for (const TSetting *s : unwritten)
            QVERIFY2(s->SamePlace(*a), qPrintable(s->Caption()));
        QCOMPARE(DistinctSettings(unwritten), 1);

        // Changed back: still due until dropped, but no longer unwritten.
        item->SetByte(shared, 0);
        QVERIFY(item->IsDirty(shared));
        QVERIFY(UnwrittenSettings(devices).empty());
        item->DropUnchanged();
        QVERIFY(!item->IsDirty(shared));
        QVERIFY(!item->IsModified());

        // A byte the module's value of is not known counts while due.
        item->ForgetModuleBytes();
        item->SetByte(shared, maskA);
        item->DropUnchanged();
        QVERIFY(item->IsDirty(shared));
        QVERIFY(item->IsModified());
        QVERIFY(!UnwrittenSettings(devices).empty());
    }
};

QTEST_MAIN(TstSettingChanges)
#include "tst_settingchanges.moc"
