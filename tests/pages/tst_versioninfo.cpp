// The version information page against korvan-sim on a pseudo-terminal: presence lamps,
// version texts of every module, the GSM pager, the main unit's model and the main-unit
// variant that sizes its memories.

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include "bound/controls/kvlabel.h"
#include "pages/versioninfo.h"
#include "catalogue/versiontexts.h"
#include "common/timescale.h"
#include "pagesfixture.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;
using namespace korvan::test;

Q_DECLARE_METATYPE(TVersionInfo::TCategory)

class TstVersionInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPagesFixture> f;

    TVersionInfo *Page() const
    {
        return qobject_cast<TVersionInfo *>(f->Host->Page(QStringLiteral("VersionInfo")));
    }
    QString Version(TVersionInfo::TCategory category) const
    {
        return Page()->VersionLabel(category)->text();
    }
    QString Caption(int category) const
    {
        return Page()->CategoryPanels()->Category(category)->Caption();
    }
    bool Start(const QStringList &arguments = {})
    {
        f = std::make_unique<TPagesFixture>();
        return f->Start(arguments);
    }

private slots:
    void cleanup() { f.reset(); }

    void layout()
    {
        QVERIFY(Start());
        TVersionInfo *page = Page();
        QVERIFY(page);
        QCOMPARE(page->DeviceAddress(), 0);
        const QStringList captions = {U(u"Главный модуль"),
                                      U(u"GSM"),
                                      U(u"Slave-модуль"),
                                      U(u"Датчик удара"),
                                      U(u"Микроволновый датчик"),
                                      U(u"Микроволновый датчик 2"),
                                      U(u"Датчик наклона"),
                                      QStringLiteral("Validator"),
                                      U(u"Трансивер")};
        QCOMPARE(page->CategoryPanels()->Count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(Caption(i), captions.at(i));
            const auto category = TVersionInfo::TCategory(i);
            QCOMPARE(page->VersionLabel(category)->text(), QStringLiteral("?"));
            QVERIFY(page->VersionLabel(category)->font().bold());
            QCOMPARE(page->Lamp(category)->text(), U(u"Подключен"));
            QVERIFY(!page->Lamp(category)->Active());
            // The lamp and the version sit in their module's category.
            QCOMPARE(page->CategoryPanels()->CategoryOf(page->Lamp(category)),
                     page->CategoryPanels()->Category(i));
            QCOMPARE(page->CategoryPanels()->CategoryOf(page->VersionLabel(category)),
                     page->CategoryPanels()->Category(i));
        }
        QCOMPARE(page->PopupMenu()->actions().size(), 1);
        QCOMPARE(page->PopupMenu()->actions().first()->text(), U(u"Обновить"));
    }

    // The third generation's answer 03 01 28 02 09; every module present and answering.
    void versionsOfEveryModule()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catMain), U(u"03.01 от 28.02.2009"));
        QCOMPARE(f->Devices.MainVariant(), 3);
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("2.7"));
        QCOMPARE(Caption(TVersionInfo::catGSM), U(u"GSM (модуль)"));
        // The simulated modules' answers, as "%d.%d" of their two bytes.
        const std::pair<TVersionInfo::TCategory, const char *> versions[] = {
            {TVersionInfo::catSlave, "5.16"}, {TVersionInfo::catShock, "1.4"},
            {TVersionInfo::catRadar, "2.1"},  {TVersionInfo::catRadar2, "2.1"},
            {TVersionInfo::catTilt, "1.2"},   {TVersionInfo::catValidator, "1.2"},
            {TVersionInfo::catTS, "1.3"}};
        for (const auto &[category, text] : versions)
            QTRY_COMPARE(Version(category), QLatin1String(text));
        for (int i = 0; i < TVersionInfo::CategoryCount; ++i) {
            TKVLabel *lamp = Page()->Lamp(TVersionInfo::TCategory(i));
            QVERIFY(lamp->Active());
            QCOMPARE(lamp->text(), U(u"Подключен"));
        }
        // The model byte of the simulated unit names its model in the main category.
        const int model = f->Byte(0);
        QCOMPARE(Caption(TVersionInfo::catMain),
                 versiontext::MainCaption(versiontext::MainModel(std::uint8_t(model))));
    }

    // The second generation: its version sets variant 2, and with it the device list leaves
    // the main unit's flash alone.
    void secondGeneration()
    {
        QVERIFY(Start({QStringLiteral("--variant"), QStringLiteral("2")}));
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catMain), U(u"02.05 от 15.03.2009"));
        QCOMPARE(f->Devices.MainVariant(), 2);
        f->Devices.ReadDevice(f->MainUnit(), MemoryBit(mlFlash) | MemoryBit(mlExt));
        QCOMPARE(f->Devices.ItemByAddr(2, mlFlash)->Size(), 0);
    }

    void gsmAnswer_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("pager") << "5007"
                               << "P.7" << U(u"GSM (пейджер)");
        QTest::newRow("module") << "0207"
                                << "2.7" << U(u"GSM (модуль)");
        QTest::newRow("lower-case p") << "700c"
                                      << "112.12" << U(u"GSM (модуль)");
    }

    void gsmAnswer()
    {
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("2.7"));
        QCOMPARE(f->Command(QStringLiteral("send 3 1 48 ") + data), QStringLiteral("ok"));
        QTRY_COMPARE(Version(TVersionInfo::catGSM), text);
        QCOMPARE(Caption(TVersionInfo::catGSM), caption);
    }

    // The transceiver's answer to the version query, as any other module's two bytes.
    void transceiverAnswer()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catTS), QStringLiteral("1.3"));
        QVERIFY(Page()->Lamp(TVersionInfo::catTS)->Active());
        QCOMPARE(f->Command(QStringLiteral("send 5 1 48 0a03")), QStringLiteral("ok"));
        QTRY_COMPARE(Version(TVersionInfo::catTS), QStringLiteral("10.3"));
        QCOMPARE(Caption(TVersionInfo::catTS), U(u"Трансивер"));
    }

    void gsmPagerModule()
    {
        QVERIFY(Start({QStringLiteral("--pager")}));
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("P.7"));
        QCOMPARE(Caption(TVersionInfo::catGSM), U(u"GSM (пейджер)"));
    }

    // The model byte: bit 2 wins over bit 5; the last of version and model sets the variant.
    void modelByte_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("variant");
        QTest::newRow("0x24") << 0x24 << versiontext::ModelName('3') << 3;
        QTest::newRow("0x22") << 0x22 << versiontext::ModelName('A') << 2;
        QTest::newRow("0x20") << 0x20 << versiontext::ModelName('B') << 2;
        QTest::newRow("0x02") << 0x02 << versiontext::ModelName('C') << 2;
        QTest::newRow("0x01") << 0x01 << versiontext::ModelName('D') << 2;
        QTest::newRow("0x00") << 0x00 << QString() << 2;
    }

    void modelByte()
    {
        QFETCH(int, byte);
        QFETCH(QString, model);
        QFETCH(int, variant);
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(f->Devices.MainVariant(), 3); // the version's answer came last
        QVERIFY(f->SetByte(0, byte));
        f->Read();
        QCOMPARE(f->Devices.MainVariant(), variant);
        const QString main = U(u"Главный модуль");
        QCOMPARE(Caption(TVersionInfo::catMain),
                 model.isEmpty() ? main : main + QStringLiteral(" (") + model + QLatin1Char(')'));
    }

    // A module that does not answer the presence query: "Не подключен", and its version
    // keeps its text.
    // Until the answers arrive the present modules' versions are empty, never the zeroes the
    // memories hold meanwhile; a present module that does not answer reads "нет ответа".
    void versionsWhileWaitingAndWithoutAnswer()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));

        // The shock sensor answers the page's presence, access and lamp queries, then nothing
        // more.
        f->Pump.stop();
        QCOMPARE(f->Command(QStringLiteral("silent-after 20 3")), QStringLiteral("ok"));
        f->Devices.SetTickSource([tick = std::uint32_t(0)]() mutable { return tick += 5000; });
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QVERIFY(Page()->Lamp(TVersionInfo::catShock)->Active());
        for (int i = 0; i < TVersionInfo::CategoryCount; ++i)
            QCOMPARE(Version(TVersionInfo::TCategory(i)), QString());
        // The polls go out: every version arrives but the silent sensor's.
        QStringList seen;
        f->Pump.start();
        QElapsedTimer clock;
        clock.start();
        // A loaded machine gets the stretched wait.
        while (Version(TVersionInfo::catShock).isEmpty() && clock.elapsed() < test::Scaled(15000)) {
            for (int i = 0; i < TVersionInfo::CategoryCount; ++i)
                seen << Version(TVersionInfo::TCategory(i));
            QTest::qWait(20);
        }
        QCOMPARE(Version(TVersionInfo::catShock), TVersionInfo::NoAnswerText());
        QCOMPARE(Version(TVersionInfo::catMain), U(u"03.01 от 28.02.2009"));
        QCOMPARE(Version(TVersionInfo::catGSM), QStringLiteral("2.7"));
        QCOMPARE(Version(TVersionInfo::catTilt), QStringLiteral("1.2"));
        QVERIFY(!seen.contains(QStringLiteral("0.0")));
        QVERIFY(!seen.contains(U(u"00.00 от 00.00.2000")));
        QCOMPARE(Caption(TVersionInfo::catGSM), U(u"GSM (модуль)"));
    }

    // A sensor's command-49 answer brings the second version byte alone, and the version's
    // control reloads both: after a refresh that is no version (it showed "0.4"). The version
    // is whole once the command-48 answer brings both bytes.
    void secondVersionByteAloneIsNoVersion()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));
        // The polls of the next show stay queued: only the answers below arrive.
        f->Pump.stop();
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QCOMPARE(Version(TVersionInfo::catShock), QString());
        const auto answer = [](int cmd, std::initializer_list<std::uint8_t> data) {
            TLanMsg msg;
            msg.Src = 20;
            msg.Dst = AddrPC;
            msg.Cmd = static_cast<std::uint8_t>(cmd);
            msg.IsAnswer = true;
            msg.DataLen = static_cast<std::uint8_t>(data.size());
            std::copy(data.begin(), data.end(), msg.Data.begin());
            return msg;
        };
        f->Adapter->ProcessMessage(answer(49, {4}));
        QCOMPARE(Version(TVersionInfo::catShock), QString());
        f->Adapter->ProcessMessage(answer(48, {1, 4}));
        QCOMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));
        f->Pump.start();
    }

    void absentModule()
    {
        QVERIFY(Start({QStringLiteral("--modules"), QStringLiteral("2,3,4,14,20,21,22")}));
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        TKVLabel *tilt = Page()->Lamp(TVersionInfo::catTilt);
        QCOMPARE(tilt->text(), U(u"Не подключен"));
        QVERIFY(!tilt->Active());
        QVERIFY(Page()->Lamp(TVersionInfo::catMain)->Active());
        QTRY_COMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));
        QCOMPARE(Version(TVersionInfo::catTilt), QStringLiteral("?"));
    }

    void moduleGoesAway()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));
        QCOMPARE(f->Command(QStringLiteral("present 20 off")), QStringLiteral("ok"));
        // The presence answer is kept for a second; the page asks again each time it is shown.
        QTRY_VERIFY_WITH_TIMEOUT((f->Show(QStringLiteral("VersionInfo")),
                                  !Page()->Lamp(TVersionInfo::catShock)->Active()),
                                 10000);
        QCOMPARE(Page()->Lamp(TVersionInfo::catShock)->text(), U(u"Не подключен"));
        QCOMPARE(Version(TVersionInfo::catShock), QStringLiteral("1.4"));
        QVERIFY(Page()->Lamp(TVersionInfo::catGSM)->Active());
    }

    // "Обновить" shows the page again through the main window's action.
    void refreshRunsTheAction()
    {
        QVERIFY(Start());
        auto *action = new QAction(U(u"Сведения"), &f->Window);
        action->setObjectName(QStringLiteral("aVersionInfo"));
        connect(action, &QAction::triggered, this,
                [this] { f->Host->ShowPage(QStringLiteral("VersionInfo")); });
        QSignalSpy shown(f->Host, &TPageHost::PageShown);
        Page()->PopupMenu()->actions().first()->trigger();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(f->Host->Current(), Page());
        QTRY_COMPARE(Version(TVersionInfo::catMain), U(u"03.01 от 28.02.2009"));
    }

    // Without a main window "Обновить" asks the modules again itself.
    void refreshWithoutWindow()
    {
        QVERIFY(Start());
        QVERIFY(f->Show(QStringLiteral("VersionInfo")));
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("2.7"));
        QCOMPARE(f->Command(QStringLiteral("send 3 1 48 0102")), QStringLiteral("ok"));
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("1.2"));
        Page()->Refresh();
        QTRY_COMPARE(Version(TVersionInfo::catGSM), QStringLiteral("2.7"));
    }
};

QTEST_MAIN(TstVersionInfo)
#include "tst_versioninfo.moc"
