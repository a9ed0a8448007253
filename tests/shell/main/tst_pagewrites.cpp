// Every page of every module, through the window against the simulated system: a setting
// changed through its widget and written changes only that setting's bits in the module; the
// undo puts the module back byte for byte; changes left unwritten come back whole from the
// recovery file after a crash and are then written exactly.
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <QLineEdit>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/groupbutton.h"
#include "bound/controls/kvtrackbar.h"
#include "common/timescale.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/recoverykeeper.h"
#include "modalanswer.h"
#include "pages/pageset.h"
#include "shell/frame/kvframe.h"
#include "shell/main/mainwindow.h"
#include "windowtestenv.h"
#include "widgets/categorypanels.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

using namespace korvan;
using korvan::test::Scaled;
using korvan::test::TModalAnswer;

namespace {

// How many controls of a page are changed one by one (spread over the page); the recovery
// round takes a few of them together.
constexpr int PerPage = 10;
constexpr int InRecovery = 3;

sim::TSimMem SimMem(TMemoryLocation mem)
{
    switch (mem) {
    case mlInt: return sim::TSimMem::Int;
    case mlFlash: return sim::TSimMem::Flash;
    default: return sim::TSimMem::Ext;
    }
}

// The settings memories of every module as the simulated system holds them, by
// (bus address, memory).
using TModuleBytes = std::map<std::pair<int, int>, QByteArray>;
TModuleBytes ModuleBytes()
{
    TModuleBytes bytes;
    for (int address : {2, 3, 4, 5, 14, 20, 21, 22, 23})
        for (TMemoryLocation mem : {mlInt, mlExt, mlFlash})
            bytes[{address, mem}] = sim::Shared().Memory(address, SimMem(mem));
    return bytes;
}

// The bits a change may touch: (bus address, memory) → (address, mask) pairs.
using TBits = std::vector<std::pair<std::pair<int, int>, std::pair<int, std::uint8_t>>>;

void AddBits(TBits &bits, const IBoundControl &control)
{
    for (const auto &b : ControlBits(control))
        bits.push_back({{control.GetLanAddr(), control.GetMemID()}, b});
}

// Differences between two copies outside the bits allowed: "module:memory:address old→new".
QStringList Outside(const TModuleBytes &before, const TModuleBytes &after, const TBits &allowed = {})
{
    QStringList lines;
    for (const auto &[where, old] : before) {
        const QByteArray &now = after.at(where);
        for (int a = 0; a < std::min(old.size(), now.size()); ++a) {
            std::uint8_t mask = 0xFF;
            for (const auto &[place, bits] : allowed)
                if (place == where && bits.first == a) mask = std::uint8_t(mask & ~bits.second);
            if ((old.at(a) ^ now.at(a)) & mask)
                lines << QStringLiteral("%1:%2:%3 %4→%5")
                             .arg(where.first)
                             .arg(where.second)
                             .arg(a)
                             .arg(std::uint8_t(old.at(a)), 2, 16, QLatin1Char('0'))
                             .arg(std::uint8_t(now.at(a)), 2, 16, QLatin1Char('0'));
        }
    }
    return lines;
}

bool Storable(const IBoundControl &c)
{
    const auto mem = c.GetMemID();
    return (mem == mlInt || mem == mlExt || mem == mlFlash) && c.GetMem();
}

// The widget a user types into or clicks for a control.
QWidget *WidgetOf(QObject *object)
{
    if (auto *data = dynamic_cast<TKVData *>(object))
        return qobject_cast<QLineEdit *>(data->Control());
    if (dynamic_cast<TKVCheckBox *>(object) || dynamic_cast<TKVRadioGroup *>(object) ||
        dynamic_cast<TKVTrackBar *>(object) || dynamic_cast<TKVMemo *>(object))
        return qobject_cast<QWidget *>(object);
    return nullptr;
}

// The controls a user can change on the page, one per place, spread over the page.
std::vector<IBoundControl *> Candidates(TKVFrame *page)
{
    std::vector<IBoundControl *> all;
    for (QObject *object : page->BoundComponents()) {
        QWidget *widget = WidgetOf(object);
        auto *control = dynamic_cast<IBoundControl *>(object);
        if (!widget || !control || !Storable(*control)) continue;
        if (!widget->isEnabled() || !widget->isVisibleTo(page) || control->IsReadOnly()) continue;
        bool same = false;
        for (IBoundControl *other : all)
            same = same || (ControlBits(*other) == ControlBits(*control) &&
                            other->GetMemID() == control->GetMemID());
        if (!same) all.push_back(control);
    }
    if (int(all.size()) <= PerPage) return all;
    std::vector<IBoundControl *> spread;
    for (int i = 0; i < PerPage; ++i)
        spread.push_back(all[std::size_t(i * int(all.size()) / PerPage)]);
    return spread;
}

// Bytes a page keeps in step with a value without showing them (the slave module's duration
// byte that follows its slider): page, control, the data item that follows it.
struct TFollower
{
    const char *Page;
    const char *Control;
    const char *Follower;
};
const TFollower Followers[] = {
    {"SlaveOptions", "KVTrackBar1", "KVData1"},
};

void AddFollowerBits(TBits &bits, TKVFrame *page, const QString &control)
{
    for (const TFollower &f : Followers) {
        if (page->objectName() != QLatin1String(f.Page) || control != QLatin1String(f.Control))
            continue;
        for (QObject *object : page->BoundComponents())
            if (object->objectName() == QLatin1String(f.Follower))
                if (auto *follower = dynamic_cast<IBoundControl *>(object))
                    AddBits(bits, *follower);
    }
}

// What every control of the page shows.
std::map<IBoundControl *, QString> Shown(TKVFrame *page)
{
    std::map<IBoundControl *, QString> shown;
    for (QObject *object : page->BoundComponents())
        if (auto *control = dynamic_cast<IBoundControl *>(object))
            shown[control] = control->AsString();
    return shown;
}

// The bits of the controls whose shown value differs: what the user can see changed.
void AddSeenBits(TBits &bits, const std::map<IBoundControl *, QString> &before,
                 const std::map<IBoundControl *, QString> &after)
{
    for (const auto &[control, text] : before)
        if (after.at(control) != text && Storable(*control)) AddBits(bits, *control);
}

// The module whose settings the page shows (a page of no single module shows the main unit's).
int PageModule(TKVFrame *page)
{
    for (QObject *object : page->BoundComponents())
        if (auto *control = dynamic_cast<IBoundControl *>(object))
            if (Storable(*control)) return control->GetLanAddr();
    return page->DeviceAddress();
}

// Changes a control as a user would: a click, another option, a key on the slider, a digit
// typed at the end of a text.
bool Change(IBoundControl *control)
{
    if (auto *data = dynamic_cast<TKVData *>(control)) {
        auto *edit = qobject_cast<QLineEdit *>(data->Control());
        if (!edit) return false;
        const QString before = edit->text();
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("5"));
        return edit->text() != before;
    }
    if (auto *memo = dynamic_cast<TKVMemo *>(control)) {
        const QString before = memo->toPlainText();
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("5"));
        return memo->toPlainText() != before;
    }
    if (auto *box = dynamic_cast<TKVCheckBox *>(control)) {
        box->click();
        return true;
    }
    if (auto *group = dynamic_cast<TKVRadioGroup *>(control)) {
        for (int i = 0; i < group->ButtonCount(); ++i) {
            TGroupButton *b = group->Button(i);
            if (b && b->isEnabled() && b->isVisible() && i != group->ItemIndex()) {
                b->click();
                return true;
            }
        }
        return false;
    }
    if (auto *bar = dynamic_cast<TKVTrackBar *>(control)) {
        const int before = bar->value();
        bar->setFocus();
        QTest::keyClick(bar, bar->value() < bar->maximum() ? Qt::Key_Right : Qt::Key_Left);
        return bar->value() != before;
    }
    return false;
}

} // namespace

class TstPageWrites : public QObject
{
    Q_OBJECT

    test::TWindowTestEnv env_;

    QString RecoveryPath() const { return env_.Path(QStringLiteral("data/pending.ini")); }

    std::unique_ptr<TMainWindow> Open()
    {
        auto w = test::TWindowTestEnv::Open(RecoveryPath());
        if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
        return w;
    }

    // The page shown with its module's settings memories read.
    static TKVFrame *Show(TMainWindow &w, const QString &page)
    {
        w.SetScanPending();
        if (!QTest::qWaitFor([&] { return !w.ScanPending(); }, Scaled(10000))) return nullptr;
        QAction *action = w.Action(QLatin1Char('a') + page);
        if (!action) return nullptr;
        action->trigger();
        TKVFrame *shown = w.FindPage(page);
        if (!shown || w.CurrentPage() != shown) return nullptr;
        TLanDevice *device = w.Devices()->DeviceByAddr(PageModule(shown));
        const auto read = [&] {
            for (QObject *object : shown->BoundComponents()) {
                auto *control = dynamic_cast<IBoundControl *>(object);
                if (control && Storable(*control) && !control->GetMem()->IsValid()) return false;
            }
            return true;
        };
        if (!device || !QTest::qWaitFor(read, Scaled(10000))) return nullptr;
        return shown;
    }

    // Writes whatever is pending, answering the questions on the way.
    static bool Write(TMainWindow &w, QStringList &texts)
    {
        QAction *write = w.Action(QStringLiteral("aWrite"));
        if (!QTest::qWaitFor([&] { return write->isEnabled(); }, Scaled(5000))) return false;
        TModalAnswer answer([](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                QAbstractButton *b = box->button(QMessageBox::Yes);
                if (!b) b = box->button(QMessageBox::Ok);
                if (b) b->click();
            } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                dialog->reject();
            }
        });
        write->trigger();
        texts << answer.Texts;
        return true;
    }

    static bool Undo(TMainWindow &w, QStringList &texts)
    {
        TModalAnswer yes(TModalAnswer::Click(QMessageBox::Yes));
        w.Action(QStringLiteral("aUndoWrite"))->trigger();
        texts << yes.Texts;
        return yes.Seen >= 1;
    }

private slots:
    void initTestCase() { sim::RegisterSimBackend(); }

    void init() { QVERIFY(env_.Reset()); }
    void cleanup() { env_.Drop(); }

    void everyPage_data()
    {
        QTest::addColumn<QString>("page");
        for (const char *page :
             {"MainProperties", "MainOptions", "MainTimes", "MainSensors", "MainTX", "MainRStart",
              "MainDiag", "TSProperties", "TiltOptions", "ValidatorProperties", "GSMProperties",
              "GSMOptions", "GSMTimes", "GSMMessages", "SlaveOptions"})
            QTest::newRow(page) << QString::fromLatin1(page);
    }

    void everyPage()
    {
        QFETCH(QString, page);
        TModuleBytes expected;
        int address = 0;
        {
            auto w = Open();
            QVERIFY(w);
            TKVFrame *shown = Show(*w, page);
            QVERIFY2(shown, "page not shown and read");
            address = PageModule(shown);
            if (TCategoryPanels *categories = shown->CategoryPanels()) categories->ExpandAll();
            const std::vector<IBoundControl *> controls = Candidates(shown);
            QVERIFY2(!controls.empty(), "no control to change");
            for (IBoundControl *control : controls) {
                const QString name = control->ComponentName();
                const TModuleBytes before = ModuleBytes();
                const auto shownBefore = Shown(shown);
                if (!Change(control)) continue; // a text that takes no digit
                // What the change showed besides itself (a rule of the page) may be written.
                TBits allowed;
                AddBits(allowed, *control);
                AddSeenBits(allowed, shownBefore, Shown(shown));
                AddFollowerBits(allowed, shown, dynamic_cast<QObject *>(control)->objectName());
                QStringList texts;
                QVERIFY2(Write(*w, texts), qPrintable(name + QStringLiteral(": nothing to write")));
                const TModuleBytes after = ModuleBytes();
                QVERIFY2(after != before, qPrintable(name + QStringLiteral(": module unchanged ") +
                                                     texts.join(QLatin1Char('|'))));
                const QStringList outside = Outside(before, after, allowed);
                QVERIFY2(outside.isEmpty(), qPrintable(name + QStringLiteral(" also changed ") +
                                                       outside.join(QLatin1Char(' '))));
                QVERIFY2(Undo(*w, texts), qPrintable(name));
                QTRY_VERIFY2_WITH_TIMEOUT(ModuleBytes() == before,
                                          qPrintable(name + QStringLiteral(" not undone: ") +
                                                     Outside(before, ModuleBytes()).join(QLatin1Char(' '))),
                                          Scaled(5000));
            }

            // A few changes left unwritten when the program dies.
            const TModuleBytes base = ModuleBytes();
            expected = base;
            int taken = 0;
            for (IBoundControl *control : controls) {
                if (taken == InRecovery) break;
                if (!Change(control)) continue;
                ++taken;
            }
            // What a write would send now is what must come back.
            for (int d = 0; d < w->Devices()->Count(); ++d) {
                TLanDevice *device = w->Devices()->Device(d);
                for (int i = 0; i < device->Count(); ++i) {
                    TDeviceMemoryItem *item = device->Item(i);
                    if (!item->IsValid() || !InMemorySet(StorableMemories, item->MemID())) continue;
                    item->PendingRanges(true);
                    QByteArray &bytes = expected[{device->Addr(), item->MemID()}];
                    for (int a = 0; a < std::min<int>(item->Size(), bytes.size()); ++a)
                        if (item->IsDirty(a)) bytes[a] = char(item->Image()[std::size_t(a)]);
                }
            }
            QVERIFY(expected != base);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(RecoveryPath()), Scaled(5000));
            w->Recovery()->Flush();
            // Destroyed without closing: what a crash leaves behind.
        }
        auto w = Open();
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(w->RecoveryOffer(), Scaled(10000));
        w->RecoveryOffer()->button(QMessageBox::Yes)->click();
        TLanDevice *device = w->Devices()->DeviceByAddr(address);
        QTRY_VERIFY_WITH_TIMEOUT(device->AnyModified(StorableMemories), Scaled(10000));
        QStringList texts;
        QVERIFY(Write(*w, texts));
        QTRY_VERIFY2_WITH_TIMEOUT(ModuleBytes() == expected,
                                  qPrintable(Outside(expected, ModuleBytes()).join(QLatin1Char(' '))),
                                  Scaled(5000));
    }
};

QTEST_MAIN(TstPageWrites)
#include "tst_pagewrites.moc"
