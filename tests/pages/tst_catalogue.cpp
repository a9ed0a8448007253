// The settings catalogue against the pages built from it: every page has its table, every
// bound control its row with the same binding, every setting shows on its page the caption,
// category, default and value text that the catalogue gives for it.

#include <map>

#include <QLabel>
#include <QRandomGenerator>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "catalogue/catalogue.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevices.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehost.h"
#include "shell/frame/pageregistry.h"
#include "widgets/categorypanel.h"

using namespace korvan;

namespace {

QString Name(QObject *object)
{
    return object->parent()
               ? object->parent()->objectName() + QLatin1Char('.') + object->objectName()
               : object->objectName();
}

// The caption of the category a widget sits in.
QString CategoryOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *category = qobject_cast<TCategoryPanel *>(w)) return category->Caption();
    }
    return {};
}

// The text of the label that names a widget (its buddy), without a closing colon.
QString LabelOf(QWidget *widget)
{
    for (QLabel *label : widget->window()->findChildren<QLabel *>()) {
        if (label->buddy() == widget) {
            QString text = label->text();
            if (text.endsWith(QLatin1Char(':'))) text.chop(1);
            return text;
        }
    }
    return {};
}

} // namespace

class TstCatalogue : public QObject
{
    Q_OBJECT

    const TCatalogue &catalogue = TCatalogue::Program();
    TLanDevices devices;
    TPageRegistry registry;
    QWidget window;
    TPageHost *host = nullptr;

    QList<TKVFrame *> Pages() const { return host->Pages(); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::C));
        host = new TPageHost(&window);
        RegisterPages(registry);
        host->CreatePages(registry, QColor(0xF0, 0xF0, 0xF0));
        host->Bind(devices);
        QVERIFY(!Pages().isEmpty());
    }

    // Every page has its table under its component name, with its module; every table has
    // its page; the catalogue names each page as its showing action does.
    void everyPageHasItsTable()
    {
        for (TKVFrame *page : Pages()) {
            const TPageTable *table = catalogue.Page(page->objectName());
            QVERIFY2(table, qPrintable(page->objectName()));
            QCOMPARE(int(table->DeviceAddress), int(page->DeviceAddress()));
            QCOMPARE(int(table->DeviceAddress),
                     int(TPageRegistry::Find(page->objectName())->DeviceAddress));
        }
        for (const TPageTable *table : catalogue.Pages())
            QVERIFY2(host->Page(QLatin1String(table->ComponentName)), table->ComponentName);
    }

    // Every bound control of every page has its row with the same binding, and every bound
    // row of a table is a control of its page.
    void everyControlHasItsRow()
    {
        int controls = 0;
        for (TKVFrame *page : Pages()) {
            const QList<QObject *> components = page->BoundComponents();
            for (QObject *component : components) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                const TControlRow *row = catalogue.Row(page->objectName(), component->objectName());
                QVERIFY2(row, qPrintable(Name(component)));
                const int lanAddr = row->LanAddr < 0 ? page->DeviceAddress() : row->LanAddr;
                const QString what = Name(component);
                QVERIFY2(control->GetLanAddr() == lanAddr, qPrintable(what));
                QVERIFY2(control->GetMemID() == row->Mem, qPrintable(what));
                QVERIFY2(control->GetAddr() == row->Addr, qPrintable(what));
                QVERIFY2(control->GetDataType() == row->Type, qPrintable(what));
                QVERIFY2(control->GetStartBit() == row->Bit, qPrintable(what));
                QVERIFY2(control->GetMaxVal() == row->MaxVal, qPrintable(what));
                QVERIFY2(control->GetReadOnlyAddr() == row->ReadOnlyAddr, qPrintable(what));
                QVERIFY2(control->Binding().ReadOnlyBit == row->ReadOnlyBit, qPrintable(what));
                QVERIFY2(control->GetAutoUpdate() == row->AutoUpdate, qPrintable(what));
                ++controls;
            }
            const TPageTable *table = catalogue.Page(page->objectName());
            for (const TControlRow &row : table->Controls) {
                if (row.Class == ccWidget) continue;
                const auto found =
                    std::find_if(components.begin(), components.end(), [&](QObject *c) {
                        return c->objectName() == QLatin1String(row.Name);
                    });
                QVERIFY2(found != components.end(), row.Name);
            }
        }
        QVERIFY(controls > 60);
    }

    // Each setting's caption, category, items, range and default are the control's; a data
    // item is named by the label of its widget and sits in its category.
    void settingsAreTheControls()
    {
        // A grid holds several data settings; each is named by its own caption.
        std::map<QWidget *, int> dataSettings;
        for (const TSetting &s : catalogue.Settings()) {
            QObject *component = host->Page(s.PageName())->findChild<QObject *>(s.Name());
            if (auto *data = qobject_cast<TKVData *>(component)) ++dataSettings[data->Control()];
        }
        std::map<std::pair<QWidget *, QString>, int> gridCaptions;
        int settings = 0;
        for (const TSetting &s : catalogue.Settings()) {
            TKVFrame *page = host->Page(s.PageName());
            QVERIFY(page);
            QObject *component = page->findChild<QObject *>(s.Name());
            QVERIFY2(component, qPrintable(s.Name()));
            const QString what = s.PageName() + QLatin1Char('.') + s.Name();
            auto *control = dynamic_cast<IBoundControl *>(component);
            QWidget *widget = qobject_cast<QWidget *>(component);
            if (auto *data = qobject_cast<TKVData *>(component)) {
                widget = data->Control();
                QVERIFY2(widget, qPrintable(what));
                if (dataSettings[widget] == 1) {
                    QCOMPARE(LabelOf(widget), s.Caption());
                } else {
                    QVERIFY2(!s.Caption().isEmpty(), qPrintable(what));
                    const int named = ++gridCaptions[std::make_pair(widget, s.Caption())];
                    QVERIFY2(named == 1, qPrintable(what));
                }
            } else if (control->GetCaption().isEmpty() && qobject_cast<TKVMemo *>(component)) {
                // A memo without a caption of its own is named by its panel.
                QCOMPARE(s.Caption(), s.Category());
            } else if (control->GetCaption().isEmpty() && s.Row().ListCaption) {
                // A control the page shows without a caption has a name in the lists.
                QCOMPARE(s.Caption(), QString::fromUtf16(s.Row().ListCaption));
            } else {
                QCOMPARE(control->GetCaption(), s.Caption());
            }
            QCOMPARE(CategoryOf(widget), s.Category());
            QVERIFY2(!s.Category().isEmpty(), qPrintable(what));
            if (auto *box = qobject_cast<TKVCheckBox *>(component))
                QCOMPARE(int(box->Default()), s.Row().Default);
            if (auto *group = qobject_cast<TKVRadioGroup *>(component)) {
                QCOMPARE(group->Default(), s.Row().Default);
                QCOMPARE(group->Items(), s.Items());
            }
            if (auto *bar = qobject_cast<TKVTrackBar *>(component)) {
                QCOMPARE(bar->Default(), s.Row().Default);
                QCOMPARE(bar->minimum(), s.Row().Min);
                QCOMPARE(bar->maximum(), s.Row().Max);
            }
            ++settings;
        }
        // Every check box, radio group and track bar on a settings memory is a setting, and
        // so are the code and the key fob's buttons.
        for (TKVFrame *page : Pages()) {
            for (QObject *component : page->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(component);
                const bool valueControl = qobject_cast<TKVCheckBox *>(component) ||
                                          qobject_cast<TKVRadioGroup *>(component) ||
                                          qobject_cast<TKVTrackBar *>(component);
                if (valueControl && InMemorySet(StorableMemories, control->GetMemID()))
                    QVERIFY2(catalogue.Find(page->objectName(), component->objectName()),
                             qPrintable(Name(component)));
            }
        }
        for (const char *name : {"KVData1"})
            QVERIFY(catalogue.Find(u"MainOptions", QLatin1String(name)));
        for (const char *name : {"kvdSpecTX1", "kvdSpecTX2", "kvdSpecTX3"})
            QVERIFY(catalogue.Find(u"MainTX", QLatin1String(name)));
        QVERIFY(settings > 60);
    }

    // A control that shows another page's setting has that setting's binding; the catalogue
    // lists it on both pages, as one place.
    void sharedSettingsAreOnePlace()
    {
        int shared = 0;
        for (const TPageTable *table : catalogue.Pages()) {
            for (const TControlRow &row : table->Controls) {
                if (!row.SettingPage) continue;
                const TControlRow *own = catalogue.Row(QLatin1String(row.SettingPage),
                                                       QLatin1String(row.SettingName));
                QVERIFY2(own, row.Name);
                const TSetting *setting = catalogue.Find(QLatin1String(table->ComponentName),
                                                         QLatin1String(row.Name));
                const TSetting *ownSetting = catalogue.Find(QLatin1String(row.SettingPage),
                                                            QLatin1String(row.SettingName));
                QVERIFY2(setting && ownSetting && &ownSetting->Row() == own &&
                             setting->SamePlace(*ownSetting),
                         row.Name);
                QCOMPARE(setting->PageName(), QLatin1String(table->ComponentName));
                const TPageTable *ownPage = catalogue.Page(QLatin1String(row.SettingPage));
                QCOMPARE(row.LanAddr < 0 ? int(table->DeviceAddress) : row.LanAddr,
                         own->LanAddr < 0 ? int(ownPage->DeviceAddress) : own->LanAddr);
                QCOMPARE(row.Mem, own->Mem);
                QCOMPARE(row.Addr, own->Addr);
                QCOMPARE(row.Type, own->Type);
                QCOMPARE(row.Bit, own->Bit);
                QCOMPARE(row.ReadOnlyAddr, own->ReadOnlyAddr);
                QCOMPARE(row.ReadOnlyBit, own->ReadOnlyBit);
                QCOMPARE(row.Default, own->Default);
                ++shared;
            }
        }
        QCOMPARE(shared, 5);
    }

    // Settings that a list names alike (module, page, category, caption) are one place; the
    // transceiver's register fields say in a hint what they are.
    void namesTellSettingsApart()
    {
        const std::vector<TSetting> &all = catalogue.Settings();
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                const TSetting &a = all[i];
                const TSetting &b = all[j];
                if (a.LanAddr() != b.LanAddr() || a.PageCaption() != b.PageCaption() ||
                    a.Category() != b.Category() || a.Caption() != b.Caption())
                    continue;
                QVERIFY2(a.SamePlace(b), qPrintable(a.Name() + QLatin1Char('/') + b.Name()));
            }
        }
        int registers = 0;
        for (const TSetting *s : catalogue.SettingsOf(5, mlInt)) {
            if (s->Addr() >= 100) continue;
            QVERIFY2(!QString::fromUtf16(s->Row().Hint).isEmpty(), qPrintable(s->Name()));
            QObject *component = host->Page(s->PageName())->findChild<QObject *>(s->Name());
            QCOMPARE(qobject_cast<QWidget *>(component)->toolTip().section(QLatin1Char('\n'), 0, 0),
                     QString::fromUtf16(s->Row().Hint));
            ++registers;
        }
        QVERIFY(registers > 50);
    }

    // Loaded from any memory, every setting's control shows the catalogue's text of that
    // memory, and is at its default exactly when the catalogue says so; restoring defaults
    // shows the catalogue's default.
    void valueTextsAreThePages()
    {
        // Every memory that holds settings gets random bytes in each round.
        std::map<std::pair<int, int>, TDeviceMemoryItem *> items;
        for (const std::uint8_t module : catalogue.Modules()) {
            for (const TMemoryLocation mem : catalogue.MemoriesOf(module)) {
                TDeviceMemoryItem *item = devices.ItemByAddr(module, mem);
                QVERIFY(item);
                items[{module, mem}] = item;
            }
        }
        QVERIFY(items.count({2, mlExt}));
        QRandomGenerator random(1602);
        TMemoryImages images;
        for (int round = 0; round < 40; ++round) {
            images.clear();
            for (const auto &[where, item] : items) {
                TMemoryImage &image = images[where];
                image.Bytes.resize(std::size_t(item->Size()));
                for (std::uint8_t &b : image.Bytes)
                    b = static_cast<std::uint8_t>(random.bounded(256));
                // Some rounds with the bytes the lists know.
                if (where == std::pair<int, int>(2, mlExt) && round % 4 == 0) {
                    for (int a = 234; a <= 236; ++a)
                        image.Bytes[std::size_t(a)] = std::uint8_t(150 + random.bounded(7));
                }
                // The edges: no tachometer period (the thresholds show their coefficients
                // alone), with and without the double-pulse flag, and each board in turn.
                if (where == std::pair<int, int>(2, mlExt)) {
                    if (round % 5 == 1) {
                        image.Bytes[224] = std::uint8_t(round % 2 ? 0x80 : 0x00);
                        image.Bytes[225] = 0;
                    }
                    static const std::uint8_t Boards[] = {0x04, 0x20, 0x22, 0x00};
                    if (round % 3 == 0) image.Bytes[0] = Boards[std::size_t(round / 3 % 4)];
                }
                // The validator's role bytes mostly name a line (or none), as a module has them.
                if (where == std::pair<int, int>(14, mlInt) && round % 2 == 0) {
                    for (int a : {57, 60, 69})
                        image.Bytes[std::size_t(a)] = std::uint8_t(random.bounded(6));
                    image.Bytes[58] = std::uint8_t(random.bounded(3));
                    image.Bytes[61] = std::uint8_t(random.bounded(6));
                }
                std::copy(image.Bytes.begin(), image.Bytes.end(), item->Data());
            }
            // The whole memory loads before any value is compared, as a read loads it: a
            // page may show one setting through others (the validator's code mask), and the
            // main unit's board configuration byte loads before its assignments.
            host->Page(QStringLiteral("MainOutputs"))
                ->findChild<TKVData *>(QStringLiteral("kvdConfig"))
                ->LoadData();
            for (const TSetting &s : catalogue.Settings()) {
                QObject *component = host->Page(s.PageName())->findChild<QObject *>(s.Name());
                dynamic_cast<IBoundControl *>(component)->LoadData();
            }
            for (const TSetting &s : catalogue.Settings()) {
                QObject *component = host->Page(s.PageName())->findChild<QObject *>(s.Name());
                auto *control = dynamic_cast<IBoundControl *>(component);
                const TSettingValue value =
                    s.Value(images.at({s.LanAddr(), s.Mem()}), OtherMemories(images, s.LanAddr()));
                const QString what =
                    QStringLiteral("%1.%2 round %3").arg(s.PageName(), s.Name()).arg(round);
                QVERIFY2(control->AsString() == value.Text,
                         qPrintable(what + QStringLiteral(": page \"%1\", catalogue \"%2\"")
                                               .arg(control->AsString(), value.Text)));
                // What the slider's label shows on screen, whoever writes it, is that text too.
                if (auto *bar = qobject_cast<TKVTrackBar *>(component);
                    bar && bar->HasValue() && bar->ValueLabel())
                    QVERIFY2(bar->ValueLabel()->text() == value.Text,
                             qPrintable(what + QStringLiteral(": label \"%1\", catalogue \"%2\"")
                                                   .arg(bar->ValueLabel()->text(), value.Text)));
                // A memo without a default text counts every text as its default.
                const bool anyTextDefault =
                    qobject_cast<TKVMemo *>(component) && s.DefaultValue().Text.isEmpty();
                if (anyTextDefault)
                    QVERIFY2(control->IsDefault(), qPrintable(what));
                else if (!qobject_cast<TKVData *>(component))
                    QVERIFY2(control->IsDefault() == value.SameAs(s.DefaultValue()),
                             qPrintable(what));
            }
        }
        // Restoring defaults runs on the last round's memories (the main unit's factory
        // assignments are those of its board); a value without a factory default stays. A
        // default whose text depends on other settings (the board, the tachometer period) is
        // restored first, while those still hold the round's values.
        std::vector<const TSetting *> order;
        for (const TSetting &s : catalogue.Settings())
            if (s.Row().MemoryDefault) order.push_back(&s);
        for (const TSetting &s : catalogue.Settings())
            if (!s.Row().MemoryDefault) order.push_back(&s);
        for (const TSetting *setting : order) {
            const TSetting &s = *setting;
            if (!s.HasDefault()) continue;
            QObject *component = host->Page(s.PageName())->findChild<QObject *>(s.Name());
            auto *control = dynamic_cast<IBoundControl *>(component);
            control->SetDefault();
            const QString expected = s.DefaultValue(images.at({s.LanAddr(), s.Mem()}),
                                                    OtherMemories(images, s.LanAddr()))
                                         .Text;
            QVERIFY2(control->AsString() == expected,
                     qPrintable(s.Name() + QStringLiteral(": page \"%1\", catalogue \"%2\"")
                                               .arg(control->AsString(), expected)));
        }
    }
};

QTEST_MAIN(TstCatalogue)
#include "tst_catalogue.moc"
