// What the window shows of changes not written yet: the setting on its page (italic, apart
// from bold), its page and module in the modules window, the count in the status bar; a
// change undone by hand is no longer pending and the write action greys out; status texts
// go away.
#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "bound/controls/kvcheckbox.h"
#include "catalogue/catalogue.h"
#include "common/timescale.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevices.h"
#include "pages/pageset.h"
#include "shell/aux/actionbutton.h"
#include "shell/aux/elementsform.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "windowtestenv.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"
#include "widgets/statustext.h"

using namespace korvan;
using korvan::test::Scaled;

namespace {

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The first check box of the page a user can click that is one of the catalogue's settings.
TKVCheckBox *SettingBox(TKVFrame *page)
{
    for (TKVCheckBox *b : page->findChildren<TKVCheckBox *>())
        if (b->isEnabled() && b->isVisibleTo(page) &&
            TCatalogue::Program().Find(page->objectName(), b->objectName()))
            return b;
    return nullptr;
}

TCategoryPanel *PageCategoryOf(TKVFrame *page, QWidget *widget)
{
    TCategoryPanels *list = page->CategoryPanels();
    return list ? list->CategoryOf(widget) : nullptr;
}

} // namespace

class TstUnwritten : public QObject
{
    Q_OBJECT

    test::TWindowTestEnv env_;

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }

    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }

    // A click marks the setting, its category, its page and module and counts it; clicking it
    // back takes every mark off and leaves nothing to write; a write takes them off too.
    void marksFollowChangesAndWrites()
    {
        const auto window = test::TWindowTestEnv::Open();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        TDeviceMemoryItem *ext = w.Devices()->ItemByAddr(AddrMain, mlExt);
        QTRY_VERIFY_WITH_TIMEOUT(ext->IsValid(), Scaled(5000));
        TKVFrame *page = w.CurrentPage();
        TKVCheckBox *box = SettingBox(page);
        QVERIFY(box);
        auto *elements = w.findChild<TElementsForm *>();
        QVERIFY(elements);
        TActionButton *button = elements->ButtonOf(w.Action(QStringLiteral("aMainOptions")));
        QVERIFY(button);
        TCategoryPanel *module = elements->Selector()->CategoryOf(button);
        QVERIFY(module);
        TCategoryPanel *category = PageCategoryOf(page, box);
        QVERIFY(category);
        QAction *write = w.Action(QStringLiteral("aWrite2"));
        const char moduleByte = sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(box->GetAddr());

        const auto marked = [&] {
            return box->font().italic() && category->Marked() && button->Unwritten() &&
                   module->Marked() && w.UnwrittenText() == U(u"Не записано: 1 настройка");
        };
        const auto unmarked = [&] {
            return !box->font().italic() && !category->Marked() && !button->Unwritten() &&
                   !module->Marked() && w.UnwrittenText().isEmpty();
        };
        QVERIFY(unmarked());
        box->click();
        QTRY_VERIFY_WITH_TIMEOUT(marked(), Scaled(5000));
        QTRY_VERIFY_WITH_TIMEOUT(write->isEnabled(), Scaled(5000));
        // Bold is another mark: a box back at its module value may still differ from the default.
        box->click();
        QTRY_VERIFY_WITH_TIMEOUT(unmarked(), Scaled(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!write->isEnabled(), Scaled(5000));
        QVERIFY(!ext->IsModified());

        box->click();
        QTRY_VERIFY_WITH_TIMEOUT(marked() && write->isEnabled(), Scaled(5000));
        write->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(unmarked(), Scaled(5000));
        QVERIFY(sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(box->GetAddr()) != moduleByte);
    }

    // A status text does not stay beside another page.
    void statusTextsGoAway()
    {
        const auto window = test::TWindowTestEnv::Open();
        TMainWindow &w = *window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Action(QStringLiteral("aMainOptions"))->trigger();
        w.StatusLabel()->Show(U(u"Программа №1"));
        w.Action(QStringLiteral("aMainTimes"))->trigger();
        QVERIFY(w.StatusText().isEmpty());
        w.StatusLabel()->SetExpiry(50);
        w.StatusLabel()->Show(U(u"Незаписанные изменения возвращены"));
        QTRY_VERIFY(w.StatusText().isEmpty());
    }
};

QTEST_MAIN(TstUnwritten)
#include "tst_unwritten.moc"
