// The compare view offscreen: the main unit's pages against korvan-sim on a pseudo-terminal
// and configuration files made here; its rows and marks, the filters, taking values onto the
// pages, and its place in the main window.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "catalogue/gsmtexts.h"
#include "devmem/filerw.h"
#include "pages/mainoptions.h"
#include "pages/pagesfixture.h"
#include "shell/compare/compareform.h"
#include "shell/main/helpwindow.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"
#include "widgets/categorypanel.h"

using namespace korvan;
using namespace korvan::test;

namespace {

QStringList S(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *t : texts)
        list << QString::fromUtf16(t);
    return list;
}

void MakeFile(const QString &path, const QByteArray &ext, int address = 2,
              TMemoryLocation mem = mlExt)
{
    TLanDevices devices;
    TFileRW file(path, true);
    file.AcceptAll = true;
    TDeviceMemoryItem *item = devices.ItemByAddr(address, mem);
    file.SetDevice(item->Device());
    file.SetItem(item);
    file.Write(0, static_cast<int>(ext.size()),
               reinterpret_cast<const std::uint8_t *>(ext.constData()));
    file.Flush();
}

QByteArray With(QByteArray bytes, std::initializer_list<std::pair<int, int>> changes)
{
    for (auto [address, value] : changes)
        bytes[address] = static_cast<char>(value);
    return bytes;
}

QTreeWidgetItem *Row(const TCompareForm &form, const char *page, const char *name)
{
    for (int i = 0; i < form.Rows()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = form.Rows()->topLevelItem(i);
        const TSetting *s = form.SettingOf(item);
        if (s && s->PageName() == QLatin1String(page) && s->Name() == QLatin1String(name))
            return item;
    }
    return nullptr;
}

QStringList Cells(const QTreeWidgetItem *item)
{
    return {item->text(TCompareForm::colModule), item->text(TCompareForm::colFile),
            item->text(TCompareForm::colDefault)};
}

// Which of the module, file and default cells are marked.
QList<bool> Marks(const QTreeWidgetItem *item)
{
    return {item->font(TCompareForm::colModule).bold(), item->font(TCompareForm::colFile).bold(),
            item->font(TCompareForm::colDefault).bold()};
}

void Choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TstCompareForm : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<TPagesFixture> f;
    QByteArray factory;

    QString Path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    std::unique_ptr<TCompareForm> Open(const QString &file)
    {
        auto form = std::make_unique<TCompareForm>(*f->Host, f->Devices);
        form->ReadMemory = [this](int address, TMemoryLocation mem) {
            f->Devices.ReadDevice(f->Devices.DeviceByAddr(address), MemoryBit(mem));
        };
        form->Open(file);
        form->show();
        return form;
    }

    template <class T> T *Find(const char *page, const char *name)
    {
        return f->Find<T>(QLatin1String(page), name);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::C));
        QVERIFY(dir.isValid());
        sim::RegisterSimBackend();
    }

    void init()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start());
        factory = f->Memory(2, "ext", 0, 1024);
        QCOMPARE(factory.size(), 1024);
    }

    void cleanup() { f.reset(); }

    // Rows where the module, the file and the default are not all equal, each on every page
    // that shows it, with the cells that differ from the module marked; opening reads the
    // module's memory once.
    void rows()
    {
        QVERIFY(f->SetByte(204, 0x20)); // the module's siren volume: "тихо"
        const QString file = Path("rows.ini");
        MakeFile(file, With(factory, {{193, factory.at(193) | 0x01}, {206, 0x5A}, {212, 0x34}}));
        QVERIFY(!f->Settings()->IsValid());
        const auto form = Open(file);
        QVERIFY(f->Settings()->IsValid());

        QTreeWidgetItem *silent = Row(*form, "MainProperties", "cbSilentArm");
        QVERIFY(silent);
        QCOMPARE(
            silent->text(TCompareForm::colSetting),
            QString::fromUtf16(u"Главный модуль / Свойства / Звуковые сигналы / Тихая постановка"));
        QCOMPARE(Cells(silent), S({u"нет", u"да", u"нет"}));
        QCOMPARE(Marks(silent), (QList<bool>{true, true, false}));

        QTreeWidgetItem *volume = Row(*form, "MainProperties", "rgSirenVolume");
        QVERIFY(volume);
        QCOMPARE(Cells(volume), S({u"тихо", u"громко", u"громко"}));
        QCOMPARE(Marks(volume), (QList<bool>{true, true, true}));

        // The module and the file agree, the default does not.
        QTreeWidgetItem *melody = Row(*form, "MainProperties", "tbSirenMelody");
        QVERIFY(melody);
        QCOMPARE(Cells(melody), S({u"#3", u"#3", u"#1"}));
        QCOMPARE(Marks(melody), (QList<bool>{false, false, true}));

        // All three equal: not listed.
        QVERIFY(!Row(*form, "MainProperties", "cbHorn"));

        // Two track bars sharing a byte, on both pages; the code.
        for (const char *page : {"MainOptions", "MainTimes"}) {
            QTreeWidgetItem *cutOff = Row(*form, page, "tbCutOff2_On");
            QVERIFY(cutOff);
            QCOMPARE(Cells(cutOff), S({u"0,5 сек", u"1 сек", u"0,5 сек"}));
            QVERIFY(!Row(*form, page, "tbCutOff1_Off"));
        }
        QTreeWidgetItem *pin = Row(*form, "MainOptions", "KVData1");
        QVERIFY(pin);
        QCOMPARE(Cells(pin), S({u"12-12", u"43-12", u"11-11"}));

        // The module's memory is read once for the view.
        const int reads = f->RW.ReadsOf(2, mlExt);
        form->Open(file);
        QCOMPARE(f->RW.ReadsOf(2, mlExt), reads);
    }

    // At 1366 x 768 the view opens inside the screen with every column in view, however long a
    // value's text (masks listing many events); a cut text has all of itself in its hint.
    void columnsInView()
    {
        const QString file = Path("inverted.ini");
        QByteArray inverted = factory;
        for (char &b : inverted)
            b = char(~b);
        MakeFile(file, inverted);
        const QRect screen(0, 0, 1366, 768);
        auto form = std::make_unique<TCompareForm>(*f->Host, f->Devices);
        form->ReadMemory = [this](int address, TMemoryLocation mem) {
            f->Devices.ReadDevice(f->Devices.DeviceByAddr(address), MemoryBit(mem));
        };
        form->setGeometry(TCompareForm::OpeningGeometry(screen));
        form->Open(file);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(screen.contains(form->frameGeometry()));
        QVERIFY(form->width() >= screen.width() * 3 / 4);

        QTreeWidget *rows = form->Rows();
        QVERIFY(rows->topLevelItemCount() > 10);
        QHeaderView *header = rows->header();
        for (int c = 0; c < TCompareForm::ColumnCount; ++c) {
            QVERIFY2(header->sectionSize(c) > 40, qPrintable(QString::number(c)));
            QTRY_VERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                             rows->viewport()->width(),
                         qPrintable(QString::number(c)));
        }
        // Some value is longer than its column: it is cut, and its hint has it whole.
        int cut = 0;
        for (int r = 0; r < rows->topLevelItemCount(); ++r) {
            QTreeWidgetItem *item = rows->topLevelItem(r);
            for (int c = TCompareForm::colModule; c < TCompareForm::ColumnCount; ++c) {
                if (rows->fontMetrics().horizontalAdvance(item->text(c)) <= header->sectionSize(c))
                    continue;
                ++cut;
                QCOMPARE(item->toolTip(c), item->text(c));
            }
        }
        QVERIFY(cut > 0);
    }

    void filters()
    {
        const QString file = Path("filters.ini");
        MakeFile(file, With(factory, {{206, 0x5A}}));
        const auto form = Open(file);
        QCOMPARE(form->ModuleFilter()->count(), 2);
        QCOMPARE(form->ModuleFilter()->itemText(1), QString::fromUtf16(u"Главный модуль"));
        QVERIFY(form->PageFilter()->findText(QString::fromUtf16(u"Опции")) > 0);

        Choose(form->PageFilter(), QString::fromUtf16(u"Времена"));
        int shown = 0;
        for (int i = 0; i < form->Rows()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = form->Rows()->topLevelItem(i);
            if (item->isHidden()) continue;
            QCOMPARE(form->SettingOf(item)->PageCaption(), QString::fromUtf16(u"Времена"));
            ++shown;
        }
        QVERIFY(shown > 0);
        QVERIFY(!Row(*form, "MainTimes", "tbCutOff2_On")->isHidden());
        QVERIFY(Row(*form, "MainOptions", "tbCutOff2_On")->isHidden());

        // A filter keeps its choice across a refresh; "all" shows everything again.
        form->Refresh();
        QCOMPARE(form->PageFilter()->currentText(), QString::fromUtf16(u"Времена"));
        Choose(form->PageFilter(), QString::fromUtf16(u"Все страницы"));
        QVERIFY(!Row(*form, "MainOptions", "tbCutOff2_On")->isHidden());
        Choose(form->ModuleFilter(), QString::fromUtf16(u"Главный модуль"));
        QVERIFY(!Row(*form, "MainOptions", "tbCutOff2_On")->isHidden());
    }

    // Taking the file's values changes the pages as an edit: the memory is modified, nothing
    // travels until the write; a locked setting stays; a default can be taken too.
    void takeValues()
    {
        QVERIFY(f->SetByte(256, 0xFB)); // the module locks the siren volume
        const QString file = Path("take.ini");
        MakeFile(
            file,
            With(factory, {{193, factory.at(193) | 0x01}, {204, 0x21}, {206, 0x5A}, {212, 0x34}}));
        const auto form = Open(file);
        for (auto [page, name] :
             {std::pair{"MainProperties", "cbSilentArm"}, std::pair{"MainOptions", "tbCutOff2_On"},
              std::pair{"MainOptions", "KVData1"}, std::pair{"MainProperties", "rgSirenVolume"}}) {
            QTreeWidgetItem *row = Row(*form, page, name);
            QVERIFY2(row, name);
            row->setSelected(true);
        }
        QVERIFY(!f->Settings()->IsModified());
        QCOMPARE(form->TakeFromFile(), 3);
        QVERIFY(form->Note()->text().contains(QString::fromUtf16(u"заблокировано модулем: 1")));

        QVERIFY(Find<TKVCheckBox>("MainProperties", "cbSilentArm")->isChecked());
        QCOMPARE(Find<TKVTrackBar>("MainOptions", "tbCutOff2_On")->Position(), 10);
        QCOMPARE(Find<TKVTrackBar>("MainTimes", "tbCutOff2_On")->Position(), 10);
        QCOMPARE(
            qobject_cast<TMainOptions *>(f->Host->Page(QStringLiteral("MainOptions")))->PinDigits(),
            QStringLiteral("4312"));
        QCOMPARE(Find<TKVRadioGroup>("MainProperties", "rgSirenVolume")->ItemIndex(), 3);
        QVERIFY(f->Settings()->IsModified());
        QCOMPARE(f->Byte(193), int(std::uint8_t(factory.at(193))));

        // The rows show the pages now.
        QTreeWidgetItem *silent = Row(*form, "MainProperties", "cbSilentArm");
        QVERIFY(silent);
        QCOMPARE(Cells(silent), S({u"да", u"да", u"нет"}));
        QCOMPARE(Marks(silent), (QList<bool>{false, false, true}));
        QCOMPARE(Cells(Row(*form, "MainTimes", "tbCutOff2_On")),
                 S({u"1 сек", u"1 сек", u"0,5 сек"}));

        f->Write();
        QCOMPARE(f->Byte(193), int(std::uint8_t(factory.at(193))) | 0x01);
        QCOMPARE(f->Byte(206), (std::uint8_t(factory.at(206)) & 0xF0) | 0x0A);
        QCOMPARE(f->Byte(212), 0x34);
        QCOMPARE(f->Byte(204), int(std::uint8_t(factory.at(204))));

        form->Rows()->clearSelection();
        Row(*form, "MainProperties", "tbSirenMelody")->setSelected(true);
        QCOMPARE(form->TakeDefaults(), 1);
        QCOMPARE(Find<TKVTrackBar>("MainProperties", "tbSirenMelody")->Position(), 0);
        QVERIFY(f->Settings()->IsModified());
        QCOMPARE(Cells(Row(*form, "MainProperties", "tbSirenMelody")), S({u"#1", u"#3", u"#1"}));
    }

    // "Взять из файла" for every kind of setting: after the write the module holds the file's
    // bits of that setting and nothing else changed, whatever the page's store does with a
    // value it did not see edited (a telephone number).
    void takeEveryKind_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("changes"); // address, value, address, value, ...
        const auto row = [](const char *tag, const char *page, const char *name,
                            const QList<int> &changes) {
            QTest::newRow(tag) << QString::fromLatin1(page) << QString::fromLatin1(name)
                               << changes;
        };
        row("check box", "MainProperties", "cbSilentArm", {193, -1});
        // Only the second byte differs: a value whose first byte stays.
        row("two bytes", "MainRStart", "tbTaho", {225, -1});
        // The owner's text changes after its first letters.
        row("text", "MainDiag", "KVMemo5", {456, 'X', 457, 'Y', 458, 'Z'});
        QList<int> phone;
        const QString number = QStringLiteral("79161234567");
        for (int i = 0; i < gsm::PhoneMainBytes; ++i)
            phone << 182 + i << gsm::PhoneMainByte(number, i);
        row("telephone number", "GSMProperties", "kvdPhone3", phone);
    }

    void takeEveryKind()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QList<int>, changes);
        const TSetting *setting = nullptr;
        for (const TSetting &s : TCatalogue::Program().Settings())
            if (s.PageName() == page && s.Name() == name) setting = &s;
        QVERIFY(setting);
        const int address = setting->LanAddr();
        const char *memName = setting->Mem() == mlExt ? "ext" : "int";
        TDeviceMemoryItem *item = f->Devices.ItemByAddr(address, setting->Mem());
        QVERIFY(item);
        f->Devices.ReadDevice(f->Devices.DeviceByAddr(address), MemoryBit(setting->Mem()));
        QVERIFY(item->IsValid());
        const QByteArray module = f->Memory(address, memName, 0, item->Size());
        QCOMPARE(module.size(), item->Size());

        QByteArray bytes = module;
        for (int i = 0; i + 1 < changes.size(); i += 2)
            bytes[changes[i]] = static_cast<char>(changes[i + 1] < 0
                                                      ? std::uint8_t(module.at(changes[i])) + 1
                                                      : changes[i + 1]);
        const QString file = Path("kind.ini");
        MakeFile(file, bytes, address, setting->Mem());
        const auto form = Open(file);
        QTreeWidgetItem *item0 = Row(*form, qPrintable(page), qPrintable(name));
        QVERIFY(item0);
        const QString fileText = item0->text(TCompareForm::colFile);
        item0->setSelected(true);
        QCOMPARE(form->TakeFromFile(), 1);
        QVERIFY(item->IsModified());
        // The page shows the file's value.
        QTreeWidgetItem *after = Row(*form, qPrintable(page), qPrintable(name));
        if (after) QCOMPARE(after->text(TCompareForm::colModule), fileText);

        f->Devices.WriteDevice(f->Devices.DeviceByAddr(address), StorableMemories);
        QByteArray expected = module;
        for (const auto &[a, mask] : setting->Bits())
            expected[a] = static_cast<char>((std::uint8_t(module.at(a)) & ~mask) |
                                            (std::uint8_t(bytes.at(a)) & mask));
        QVERIFY(expected != module);
        QCOMPARE(f->Memory(address, memName, 0, item->Size()).toHex(), expected.toHex());
        QVERIFY(!item->IsModified());
    }

    // The main unit's assignments on a board B unit: a file of the same board gives its
    // function's output; a file of board C tells its outputs by its own board, and the page
    // cannot take them (the value is put back and the note says why).
    void assignmentsOfTheBoard()
    {
        f = std::make_unique<TPagesFixture>();
        QVERIFY(f->Start({QStringLiteral("--board"), QStringLiteral("0x20")}));
        const QByteArray module = f->Memory(2, "ext", 0, 1024);
        QCOMPARE(int(std::uint8_t(module.at(0))), 0x20);
        const QString same = Path("boardb.ini");
        MakeFile(same, With(module, {{152, 0x18}})); // "Блокировка №1" on MR instead of 10.о
        auto form = Open(same);
        QTreeWidgetItem *cutOff = Row(*form, "MainOutputs", "kvdCutOff1");
        QVERIFY(cutOff);
        QCOMPARE(Cells(cutOff), S({u"10.о", u"MR", u"10.о"}));
        cutOff->setSelected(true);
        QCOMPARE(form->TakeFromFile(), 1);
        QVERIFY(f->Settings()->IsModified());
        f->Write();
        QCOMPARE(f->Byte(152), 0x18);

        const QString other = Path("boardc.ini");
        MakeFile(other, With(f->Memory(2, "ext", 0, 1024), {{0, 0x00}, {145, 0x2A}}));
        form = Open(other);
        QTreeWidgetItem *left = Row(*form, "MainOutputs", "kvdLeftSide");
        QVERIFY(left);
        // The file's value by its board, the default by the module's.
        QCOMPARE(Cells(left), S({u"9+7.о", u"18.о", u"9+7.о"}));
        left->setSelected(true);
        QCOMPARE(form->TakeFromFile(), 0);
        QVERIFY(form->Note()->text().contains(U(u"не подходит к плате модуля: 1")));
        QCOMPARE(Cells(Row(*form, "MainOutputs", "kvdLeftSide")), S({u"9+7.о", u"18.о", u"9+7.о"}));
        QVERIFY(!f->Settings()->IsModified());
    }

    // The radio chip's registers have no default: a row only where the module and the file
    // differ, "-" as its default, and "Взять по умолчанию" leaves them alone.
    void registersHaveNoDefault()
    {
        const QByteArray module = f->Memory(5, "int", 0, 256);
        QCOMPARE(module.size(), 256);
        // The file: bandwidth exponent 1 instead of the module's, the display switched off.
        const QString file = Path("ts.ini");
        MakeFile(file,
                 With(module, {{16, (std::uint8_t(module.at(16)) & 0x3F) | 0x40},
                               {100, std::uint8_t(module.at(100)) | 0x01}}),
                 5, mlInt);
        const auto form = Open(file);
        QTreeWidgetItem *bandwidth = Row(*form, "TSProperties", "CHANBW_E");
        QVERIFY(bandwidth);
        const int shown = Find<TKVRadioGroup>("TSProperties", "CHANBW_E")->ItemIndex();
        QCOMPARE(Cells(bandwidth),
                 (QStringList{QString::number(shown), QStringLiteral("1"), QStringLiteral("-")}));
        // Equal in the module and the file, though not the first item: no row.
        QVERIFY(Find<TKVRadioGroup>("TSProperties", "KVRadioGroup7")->ItemIndex() != 0);
        QVERIFY(!Row(*form, "TSProperties", "KVRadioGroup7"));
        QTreeWidgetItem *display = Row(*form, "TSProperties", "KVCheckBox1");
        QVERIFY(display);

        bandwidth->setSelected(true);
        display->setSelected(true);
        QCOMPARE(form->TakeDefaults(), 1);
        QVERIFY(form->Note()->text().contains(U(u"без значения по умолчанию: 1")));
        QCOMPARE(Find<TKVRadioGroup>("TSProperties", "CHANBW_E")->ItemIndex(), shown);
        QVERIFY(!Find<TKVCheckBox>("TSProperties", "KVCheckBox1")->isChecked());
    }

    // A double click asks for the setting; showing it opens its category.
    void goToSetting()
    {
        const QString file = Path("goto.ini");
        MakeFile(file, With(factory, {{198, 0x5A}}));
        const auto form = Open(file);
        QTreeWidgetItem *row = Row(*form, "MainSensors", "KVTrackBar1");
        QVERIFY(row);
        QSignalSpy spy(form.get(), &TCompareForm::GoTo);
        emit form->Rows()->itemDoubleClicked(row, 0);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("MainSensors"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("KVTrackBar1"));

        TKVFrame *page = f->Show(QStringLiteral("MainSensors"));
        QVERIFY(page);
        auto *bar = Find<TKVTrackBar>("MainSensors", "KVTrackBar1");
        TCategoryPanel *category = nullptr;
        for (QWidget *w = bar; w && !category; w = w->parentWidget())
            category = qobject_cast<TCategoryPanel *>(w);
        QVERIFY(category);
        category->SetCollapsed(true);
        TCompareForm::FocusSetting(page, QStringLiteral("KVTrackBar1"));
        QVERIFY(!category->Collapsed());
    }

    // The window offers the view in its data menu; a double click shows the setting's page.
    void inTheMainWindow()
    {
        f.reset();
        const QString settingsDir = dir.filePath(QStringLiteral("settings"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
        sim::TSimOptions options;
        options.BroadcastMs = 0;
        options.PollMs = 0;
        sim::Shared().Reset(options);
        const QByteArray ext = sim::Shared().Memory(2, sim::TSimMem::Ext);
        const QString file = Path("window.ini");
        MakeFile(file, With(ext, {{193, ext.at(193) | 0x01}}));

        TMainWindow::TStartOptions start;
        start.AdapterOverride = QStringLiteral("sim");
        RegisterPages(start.Pages);
        TMainWindow w(start);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QMenu *data = w.menuBar()->findChild<QMenu *>(QStringLiteral("DataMenu"));
        QVERIFY(data);
        QAction *compare = w.Action(QStringLiteral("aCompare"));
        QVERIFY(compare);
        QVERIFY(data->actions().contains(compare));
        QCOMPARE(compare->text(), QString::fromUtf16(u"Сравнить с файлом..."));

        // Let the idle scan find the modules, so that the read actions run.
        QTRY_VERIFY(w.Action(QStringLiteral("aRead2"))->isEnabled());
        w.CompareWithFile(file);
        TCompareForm *form = w.CompareForm();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QTreeWidgetItem *row = Row(*form, "MainProperties", "cbSilentArm");
        QVERIFY(row);
        QCOMPARE(Cells(row), S({u"нет", u"да", u"нет"}));
        emit form->Rows()->itemDoubleClicked(row, 0);
        QVERIFY(w.CurrentPage());
        QCOMPARE(w.CurrentPage()->objectName(), QStringLiteral("MainProperties"));

        // F1 in the view (a window of its own beside the main window) opens the view's help.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->Rows()->setFocus();
        QTest::keyClick(form->Rows(), Qt::Key_F1);
        QVERIFY(w.HelpWindow());
        QTRY_VERIFY(w.HelpWindow()->isVisible());
        QCOMPARE(w.HelpWindow()->CurrentTopic(), QStringLiteral("compare"));
        QVERIFY(w.HelpWindow()->Browser()->toPlainText().contains(
            QString::fromUtf16(u"Сравнение с файлом")));

        // Every page the catalogue names is called as its showing action is.
        for (const TPageTable *table : TCatalogue::Program().Pages()) {
            QAction *show = w.Action(QLatin1Char('a') + QLatin1String(table->ComponentName));
            QVERIFY2(show, table->ComponentName);
            QCOMPARE(show->text(), QString::fromUtf16(table->Caption));
        }
        w.close();
    }
};

QTEST_MAIN(TstCompareForm)
#include "tst_compareform.moc"
