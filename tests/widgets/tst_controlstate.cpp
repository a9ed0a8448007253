/*
 * Exercises the state rules of the bound controls against a memory fixture. It checks whether a
 * control has a value yet, the bold marker that shows a value differs from its default, the
 * read-only flag applied at each load, and how a change spreads to siblings bound to the same
 * address. TAnyControl builds one control of a chosen kind bound to Addr, so data-driven slots run
 * one body over every kind. Most slots create a TMemoryFixture, bind the control, attach it,
 * preset image bytes and then call LoadData or StoreData. Attach has to come before any load or
 * store, and each slot builds its own fixture and widgets.
 */
#include <memory>

#include <QCheckBox>
#include <QTest>
#include <QVBoxLayout>

#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/ecomp.h"
#include "memoryfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Byte every TAnyControl binds to; addressOutsideTheMemory relies on it lying past the end of an
// 8-byte fixture.
constexpr int Addr = 12;
// Address of the read-only flag byte; slots that use it build a 1024-byte fixture so this byte
// lies inside the image.
constexpr int FlagAddr = 256;

// Kinds TAnyControl can build; data rows store them as int and cast back with TKind(kind).
enum TKind { kCheckBox, kRadioGroup, kTrackBar, kMemo, kLabeledMemo, kLabel };

// One control of each class, bound to byte Addr and shown with a distinct value in set().
struct TAnyControl
{
    // Owns the control; Bound points to the same object, seen through its binding interface.
    std::unique_ptr<QWidget> Widget;
    IBoundControl *Bound = nullptr;

    // Builds the control and binds it at Addr: bit kinds use bit 1 (sb1), byte kinds the whole
    // byte, memos a 4-byte string.
    explicit TAnyControl(TKind kind, QWidget *parent = nullptr)
    {
        switch (kind) {
        case kCheckBox:
            Make<TKVCheckBox>(parent);
            Bind(*Bound, stBit, Addr, sb1);
            break;
        case kRadioGroup: {
            // Three items, so SetOther's index 2 is a valid choice.
            auto *g = Make<TKVRadioGroup>(parent);
            g->SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
            Bind(*Bound, stByte, Addr);
            break;
        }
        case kTrackBar: {
            auto *t = Make<TKVTrackBar>(parent);
            // Full byte range, so any preset byte is a reachable position.
            t->setRange(0, 255);
            Bind(*Bound, stByte, Addr);
            break;
        }
        case kMemo:
            Make<TKVMemo>(parent);
            Bind(*Bound, stString, Addr, sb0, 4);
            break;
        case kLabeledMemo:
            Make<TKVLabeledMemo>(parent);
            Bind(*Bound, stString, Addr, sb0, 4);
            break;
        case kLabel:
            Make<TKVLabel>(parent);
            Bind(*Bound, stBit, Addr, sb1);
            break;
        }
        // addressOutsideTheMemory expects error texts that begin with this name.
        Widget->setObjectName(QStringLiteral("ctl"));
    }

    // Sets Bound before returning because the constructor dereferences it in Bind right after this
    // call.
    template <class T> T *Make(QWidget *parent)
    {
        auto *w = new T(parent);
        Widget.reset(w);
        Bound = w;
        return w;
    }

    // The shown value as text (a track bar's value label is the page's business).
    QString Value() const
    {
        // A track bar's AsString returns its value label's text, which only a page's OnChange
        // fills, so the position is compared instead.
        if (auto *t = qobject_cast<TKVTrackBar *>(Widget.get()))
            return QString::number(t->Position());
        return Bound->AsString();
    }

    // Shows a value other than what the fixture's byte 0 holds.
    void SetOther()
    {
        // Each branch picks a value the zeroed bytes would not give: a flipped tick, index 2,
        // position 77, the text Zz.
        if (auto *c = qobject_cast<TKVCheckBox *>(Widget.get()))
            c->setChecked(!c->isChecked());
        else if (auto *g = qobject_cast<TKVRadioGroup *>(Widget.get()))
            g->SetItemIndex(2);
        else if (auto *t = qobject_cast<TKVTrackBar *>(Widget.get()))
            t->SetPosition(77);
        else if (auto *m = qobject_cast<TKVMemo *>(Widget.get()))
            m->SetText(QStringLiteral("Zz"));
    }
};

} // namespace

// Qt Test case: each private slot is one test, a slot_data companion supplies its rows, and
// QTEST_MAIN runs them in declaration order.
class TestControlState : public QObject
{
    Q_OBJECT

private slots:
    // --- The bold marker: the font of the part that marks each control.

    // A control that has no value from a module or a file shows none, is not bold (though a
    // made-up value would differ from its default), stores nothing, and its hint says it is
    // not read; a load gives it its value and takes the note away.
    void controlWithoutAValue_data()
    {
        // Row values are TKind cast to int, the column's type.
        QTest::addColumn<int>("kind");
        QTest::newRow("check box") << int(kCheckBox);
        QTest::newRow("radio group") << int(kRadioGroup);
        QTest::newRow("track bar") << int(kTrackBar);
        QTest::newRow("memo") << int(kMemo);
        QTest::newRow("labeled memo") << int(kLabeledMemo);
    }
    // Gives each kind a default that zero bytes would differ from, so a bold marker before any
    // load would show that the control treated unread zeros as a value.
    void controlWithoutAValue()
    {
        QFETCH(int, kind);
        TMemoryFixture m;
        TAnyControl c{TKind(kind)};
        QWidget *w = c.Widget.get();
        // Defaults that the zero bytes of an unread image would differ from.
        QWidget *marked = w;
        if (auto *box = qobject_cast<TKVCheckBox *>(w)) box->SetDefaultValue(true);
        if (auto *group = qobject_cast<TKVRadioGroup *>(w)) {
            group->SetCaption(QStringLiteral("Cap"));
            group->SetDefaultValue(1);
        }
        if (auto *bar = qobject_cast<TKVTrackBar *>(w)) {
            bar->SetDefaultValue(5);
            // Fills the value label as a page would, so its text and font can be checked.
            bar->OnChange = [](QObject *sender) {
                auto *b = static_cast<TKVTrackBar *>(sender);
                b->ValueLabel()->setText(QString::number(b->Position()));
            };
            marked = bar->ValueLabel();
        }
        if (auto *memo = qobject_cast<TKVMemo *>(w)) memo->SetDefaultValue(QStringLiteral("Ab"));
        if (auto *labeled = qobject_cast<TKVLabeledMemo *>(w)) marked = labeled->ExtLabel();
        // Set before Attach; the unread note is appended to this hint after a newline.
        w->setToolTip(QStringLiteral("Hint"));
        m.Attach(*c.Bound);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // After Attach and before any load the control has no value, although the fixture already
        // holds bytes.
        QVERIFY(!c.Bound->HasValue());
        QVERIFY(c.Bound->AsString().isEmpty());
        QCOMPARE(w->toolTip(), QStringLiteral("Hint\n") + TValueMark::UnreadNote());
        // Storing an unread control writes nothing.
        m.Preset(Addr, QByteArray::fromHex("a5a5a5a5"));
        c.Bound->StoreData();
        QCOMPARE(m.Bytes(Addr, 4), QByteArray::fromHex("a5a5a5a5"));
        // The store also marks no byte dirty.
        QVERIFY(!m.Item.AnyDirty());
        QVERIFY(!marked->font().bold());

        if (auto *box = qobject_cast<TKVCheckBox *>(w)) {
            // An unread check box shows the partial state rather than ticked or unticked.
            QCOMPARE(box->checkState(), Qt::PartiallyChecked);
            QVERIFY(!box->font().bold());
        } else if (auto *group = qobject_cast<TKVRadioGroup *>(w)) {
            // -1 means no button is selected.
            QCOMPARE(group->ItemIndex(), -1);
            QVERIFY(!group->CaptionBold());
            for (int i = 0; i < group->ButtonCount(); ++i)
                QVERIFY(!group->Button(i)->isChecked());
        } else if (auto *bar = qobject_cast<TKVTrackBar *>(w)) {
            QVERIFY(bar->ValueLabel()->text().isEmpty());
            QVERIFY(bar->ValueLabel()->toolTip().endsWith(TValueMark::UnreadNote()));
            // No handle: the slider looks different once it has a value at the same place.
            const QImage without = bar->grab().toImage();
            m.Preset(Addr, std::uint8_t(bar->Position()));
            bar->LoadData();
            QVERIFY(bar->grab().toImage() != without);
        } else if (auto *memo = qobject_cast<TKVMemo *>(w)) {
            QVERIFY(memo->Text().isEmpty());
        }

        // A load gives the value (one that differs from the default: bold) and takes the note
        // away.
        m.Preset(Addr, QByteArray::fromHex("03436400"));
        c.Bound->LoadData();
        QVERIFY(c.Bound->HasValue());
        QCOMPARE(w->toolTip(), QStringLiteral("Hint"));
        QVERIFY(!c.Bound->AsString().isEmpty());
        // From now on the marker follows the default (a plain memo has none).
        if (auto *group = qobject_cast<TKVRadioGroup *>(w))
            QCOMPARE(group->CaptionBold(), !group->IsDefault());
        else if (kind != kMemo)
            QCOMPARE(marked->font().bold(), !c.Bound->IsDefault());
        if (auto *box = qobject_cast<TKVCheckBox *>(w)) {
            // Once it has a value the box leaves tristate mode.
            QCOMPARE(box->checkState(), Qt::Checked);
            QVERIFY(!box->isTristate());
        }
    }

    // Each kind twice: once given a value by SetDefault, once by a user action; row names carry
    // the kind's number.
    void defaultAndUserGiveAValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byDefault");
        for (int kind : {kCheckBox, kRadioGroup, kTrackBar, kMemo}) {
            const QByteArray name = QByteArray::number(kind);
            QTest::newRow(("default " + name).constData()) << kind << true;
            QTest::newRow(("user " + name).constData()) << kind << false;
        }
    }
    void defaultAndUserGiveAValue()
    {
        QFETCH(int, kind);
        QFETCH(bool, byDefault);
        TMemoryFixture m;
        TAnyControl c{TKind(kind)};
        m.Attach(*c.Bound);
        QVERIFY(!c.Bound->HasValue());
        if (byDefault) {
            c.Bound->SetDefault();
        } else if (auto *box = qobject_cast<TKVCheckBox *>(c.Widget.get())) {
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            // A click on an unread box ticks it and marks the item modified at once, before any
            // store.
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(box->checkState(), Qt::Checked);
            QVERIFY(m.Item.IsModified());
        } else if (auto *bar = qobject_cast<TKVTrackBar *>(c.Widget.get())) {
            // A new range moves the handle: no value yet. The user's key does give one.
            bar->setRange(10, 20);
            QVERIFY(!bar->HasValue());
            bar->show();
            QVERIFY(QTest::qWaitForWindowExposed(bar));
            // One key step up from the new minimum 10 gives 11 and counts as a value from the
            // user.
            QTest::keyClick(bar, Qt::Key_Right);
            QCOMPARE(bar->Position(), 11);
        } else {
            // Radio group and memo get their value programmatically through SetOther.
            c.SetOther();
        }
        QVERIFY(c.Bound->HasValue());
        // Having a value removes the unread note from the tooltip.
        QVERIFY(!c.Widget->toolTip().contains(TValueMark::UnreadNote()));
        if (auto *box = qobject_cast<TKVCheckBox *>(c.Widget.get())) {
            // Two values from now on, never partly checked again.
            box->click();
            box->click();
            QVERIFY(box->checkState() != Qt::PartiallyChecked);
        }
    }

    // Two boxes on the same bit (sb2) of Addr: ticking one gives the other a value with no load,
    // as both are attached to the same fixture.
    void siblingGivesAValue()
    {
        TMemoryFixture m;
        TKVCheckBox first;
        TKVCheckBox second;
        for (TKVCheckBox *box : {&first, &second}) {
            Bind(*box, stBit, Addr, sb2);
            m.Attach(*box);
        }
        first.setChecked(true);
        QVERIFY(second.HasValue());
        QCOMPARE(second.checkState(), Qt::Checked);
    }

    // Bit 4 (sb4) with byte 0x10 loads ticked, which against a default of false is bold; unticking
    // returns to the default, and changing the default to true makes the unticked state bold
    // again, so the marker is recomputed when the default changes.
    void checkBoxMarker()
    {
        TMemoryFixture m;
        TKVCheckBox box(QStringLiteral("Siren"));
        box.SetDefaultValue(false);
        Bind(box, stBit, Addr, sb4);
        m.Attach(box);
        QVERIFY(!box.font().bold());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        m.Preset(Addr, std::uint8_t(0x10));
        box.LoadData();
        QVERIFY(box.isChecked());
        QVERIFY(box.font().bold());
        QTest::mouseClick(&box, Qt::LeftButton); // the user unticks it
        QVERIFY(!box.isChecked());
        QVERIFY(!box.font().bold());
        box.SetDefaultValue(true);
        QVERIFY(box.font().bold());
    }

    // The page hears of every change of what a box shows: its first value, ticked or not,
    // and later changes; a load of the same value again is no change.
    void checkBoxTellsThePageOfItsFirstValue_data()
    {
        QTest::addColumn<int>("byte");
        QTest::newRow("unticked") << 0x00;
        QTest::newRow("ticked") << 0x10;
    }

    void checkBoxTellsThePageOfItsFirstValue()
    {
        QFETCH(int, byte);
        TMemoryFixture m;
        TKVCheckBox box(QStringLiteral("Siren"));
        int changes = 0;
        box.OnChange = [&](QObject *) { ++changes; };
        Bind(box, stBit, Addr, sb4);
        m.Attach(box);
        // Both rows start with no value, so the first load counts whether it ticks or unticks; the
        // same byte again adds nothing, and byte ^ 0x10 flips bit 4 for the second change.
        m.Preset(Addr, std::uint8_t(byte));
        box.LoadData();
        QCOMPARE(changes, 1);
        box.LoadData();
        QCOMPARE(changes, 1);
        m.Preset(Addr, std::uint8_t(byte ^ 0x10));
        box.LoadData();
        QCOMPARE(changes, 2);
    }

    // Two data items shown in one widget (a panel fed by two messages) share its hint: the
    // note goes once either has a value, and nothing hands the hint back and forth.
    void twoDataItemsShareTheirWidget()
    {
        TMemoryFixture m;
        QCheckBox widget(QStringLiteral("Mute"));
        widget.setToolTip(QStringLiteral("Hint"));
        TKVData first;
        TKVData second;
        for (TKVData *data : {&first, &second}) {
            // Both items bind the same one-byte array at Addr and point at the same plain
            // QCheckBox.
            Bind(*data, stArray, Addr, sb0, 1);
            data->SetControl(&widget);
            m.Attach(*data);
        }
        QCOMPARE(widget.toolTip(), QStringLiteral("Hint\n") + TValueMark::UnreadNote());
        first.LoadData();
        QCOMPARE(widget.toolTip(), QStringLiteral("Hint"));
        // The second load finds the note already gone and leaves the hint as it is, without adding
        // the note back.
        second.LoadData();
        QCOMPARE(widget.toolTip(), QStringLiteral("Hint"));
    }

    // Loads index 2 against default 1, so the caption is bold; clicking button 1 returns to the
    // default and clears it.
    void radioGroupMarker()
    {
        TMemoryFixture m;
        TKVRadioGroup group;
        group.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group.SetDefaultValue(1);
        Bind(group, stByte, Addr);
        m.Attach(group);
        m.Preset(Addr, std::uint8_t(2));
        group.LoadData();
        QVERIFY(group.CaptionBold());
        // Only the caption is bold, never the buttons.
        QVERIFY(!group.Button(2)->font().bold());
        group.Button(1)->click();
        QCOMPARE(group.ItemIndex(), 1);
        QVERIFY(!group.CaptionBold());
    }

    // Loading the default 10 leaves the value label plain; one step off makes it bold while the
    // external label stays plain; SetDefault moves back to 10.
    void trackBarMarker()
    {
        TMemoryFixture m;
        TKVTrackBar bar;
        bar.setRange(0, 20);
        bar.SetDefaultValue(10);
        Bind(bar, stByte, Addr);
        m.Attach(bar);
        m.Preset(Addr, std::uint8_t(10));
        bar.LoadData();
        QVERIFY(!bar.ValueLabel()->font().bold());
        bar.SetPosition(11);
        QVERIFY(bar.ValueLabel()->font().bold());
        QVERIFY(!bar.ExtLabel()->font().bold());
        bar.SetDefault();
        QCOMPARE(bar.Position(), 10);
        QVERIFY(!bar.ValueLabel()->font().bold());
    }

    void labeledMemoMarker()
    {
        TMemoryFixture m;
        TKVLabeledMemo memo;
        memo.SetDefaultValue(QStringLiteral("Ab"));
        Bind(memo, stString, Addr, sb0, 4);
        m.Attach(memo);
        // The default Ab padded with zeros to the 4 bound bytes, so the label starts plain.
        m.Preset(Addr, QByteArray("Ab\0\0", 4));
        memo.LoadData();
        QVERIFY(!memo.ExtLabel()->font().bold());
        memo.SetText(QStringLiteral("ab")); // case matters
        QVERIFY(memo.ExtLabel()->font().bold());
        QVERIFY(!memo.IsDefault());
        memo.SetDefaultValue(QString()); // no default: always at the default
        QVERIFY(memo.IsDefault());
        QVERIFY(!memo.ExtLabel()->font().bold());
    }

    // --- The read-only rule, applied at every load.

    void readOnlyRule_data()
    {
        // flagAddr 0 means no read-only flag; onBus false switches the item to a file channel.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flagAddr");
        QTest::addColumn<int>("flagByte");
        QTest::addColumn<bool>("onBus");
        QTest::addColumn<bool>("enabled");
        const QList<QPair<const char *, int>> kinds = {{"check box", kCheckBox},
                                                       {"radio group", kRadioGroup},
                                                       {"track bar", kTrackBar},
                                                       {"memo", kMemo}};
        for (const auto &[name, kind] : kinds) {
            // Bit 2 (sb2) of the flag byte allows writing: 0xFB clears only that bit, so the
            // control is disabled on the bus, and 0x04 sets it; a file source or flag address 0
            // leaves the control enabled whatever the byte.
            QTest::addRow("%s: flag clear", name) << kind << FlagAddr << 0xFB << true << false;
            QTest::addRow("%s: flag set", name) << kind << FlagAddr << 0x04 << true << true;
            QTest::addRow("%s: from a file", name) << kind << FlagAddr << 0xFB << false << true;
            QTest::addRow("%s: no flag address", name) << kind << 0 << 0x00 << true << true;
        }
    }

    void readOnlyRule()
    {
        QFETCH(int, kind);
        QFETCH(int, flagAddr);
        QFETCH(int, flagByte);
        QFETCH(bool, onBus);
        QFETCH(bool, enabled);
        // 1024 bytes, so FlagAddr 256 is inside the image.
        TMemoryFixture m(1024);
        TFileChannel file;
        TAnyControl c{TKind(kind)};
        c.Bound->Binding().ReadOnlyAddr = flagAddr;
        c.Bound->Binding().ReadOnlyBit = sb2;
        m.Attach(*c.Bound);
        // Zeroes the first 32 bytes, which include Addr and the memo's four bytes, so every kind
        // loads a value.
        m.Preset(0, QByteArray(32, '\0'));
        m.Preset(FlagAddr, std::uint8_t(flagByte));
        // Points the item at the file channel instead of the bus.
        if (!onBus) m.Item.SetRW(&file.Channel);
        c.Bound->LoadData();
        QCOMPARE(c.Widget->isEnabled(), enabled);
        QCOMPARE(c.Bound->IsReadOnly(), !enabled);

        // The rule is applied again at the next load.
        m.Preset(FlagAddr, std::uint8_t(flagByte ^ 0x04));
        c.Bound->LoadData();
        // Flipping bit 2 inverts only the bus rows: flag clear now ends enabled and flag set
        // disabled, while the file and no-address rows stay enabled.
        QCOMPARE(c.Widget->isEnabled(), !enabled || !onBus || flagAddr == 0);
    }

    // A flag byte of 0 clears every bit, yet the label stays enabled and still shows its bit 0 as
    // active.
    void labelIsNeverDisabled()
    {
        TMemoryFixture m(1024);
        TKVLabel lamp;
        Bind(lamp, stBit, Addr, sb0);
        lamp.Binding().ReadOnlyAddr = FlagAddr;
        m.Attach(lamp);
        m.Preset(FlagAddr, std::uint8_t(0));
        m.Preset(Addr, std::uint8_t(1));
        lamp.LoadData();
        QVERIFY(lamp.isEnabled());
        QVERIFY(lamp.Active());
    }

    // Memos are expected to write their text even while disabled; the other kinds skip the store.
    void disabledControlsDoNotStore_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stores");
        QTest::addRow("check box") << int(kCheckBox) << false;
        QTest::addRow("radio group") << int(kRadioGroup) << false;
        QTest::addRow("track bar") << int(kTrackBar) << false;
        QTest::addRow("memo") << int(kMemo) << true;
        QTest::addRow("labeled memo") << int(kLabeledMemo) << true;
    }

    void disabledControlsDoNotStore()
    {
        QFETCH(int, kind);
        QFETCH(bool, stores);
        TMemoryFixture m(1024);
        TAnyControl c{TKind(kind)};
        c.Bound->Binding().ReadOnlyAddr = FlagAddr;
        c.Bound->Binding().ReadOnlyBit = sb0;
        m.Attach(*c.Bound);
        // Bit 0 set for the bit kinds and value 1 for byte kinds, followed by zeros that end the
        // memo text.
        m.Preset(Addr, QByteArray("\x01\0\0\0", 4));
        m.Preset(FlagAddr, std::uint8_t(0)); // read-only
        c.Bound->LoadData();
        QVERIFY(!c.Widget->isEnabled());
        // Snapshot to compare with after SetOther and a store.
        const QByteArray before = m.Bytes(Addr, 4);
        c.SetOther();
        c.Bound->StoreData();
        QCOMPARE(m.Bytes(Addr, 4) != before, stores);
        QCOMPARE(m.Item.IsDirty(Addr), stores);
    }

    void controlOnDisabledPanelStillStores()
    {
        // Only the control's own state counts: a panel disabled for availability does not
        // make its controls forget what they show.
        TMemoryFixture m;
        QWidget panel;
        TAnyControl c(kCheckBox, &panel);
        m.Attach(*c.Bound);
        // Byte 0 loads unticked; SetOther ticks the box, so the store sets bit 1 (sb1) and gives
        // 0x02, although isEnabled is false through the parent.
        m.Preset(Addr, std::uint8_t(0));
        c.Bound->LoadData();
        panel.setEnabled(false);
        QVERIFY(!c.Widget->isEnabled());
        c.SetOther();
        c.Bound->StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x02);
    }

    // --- Change handling: siblings follow, the item becomes modified.

    void userChangeMarksModifiedAndTellsSiblings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("check box") << int(kCheckBox);
        QTest::addRow("radio group") << int(kRadioGroup);
        QTest::addRow("track bar") << int(kTrackBar);
    }

    void userChangeMarksModifiedAndTellsSiblings()
    {
        QFETCH(int, kind);
        TMemoryFixture m;
        QWidget page1;
        QWidget page2;
        // a and b sit on different pages yet share Addr; other is the same kind moved to Addr + 1,
        // so it must not follow.
        TAnyControl a{TKind(kind), &page1};
        TAnyControl b{TKind(kind), &page2};
        TAnyControl other{TKind(kind), &page2};
        other.Bound->SetAddr(Addr + 1); // another value of the same memory
        for (TAnyControl *c : {&a, &b, &other})
            m.Attach(*c->Bound);
        // Two zero bytes cover Addr and Addr + 1.
        m.Preset(Addr, QByteArray(2, '\0'));
        for (TAnyControl *c : {&a, &b, &other})
            c->Bound->LoadData();
        // Starts unmodified, so the next check measures SetOther alone.
        m.Item.SetModified(false);

        a.SetOther();
        QVERIFY(m.Item.IsModified());
        QCOMPARE(b.Value(), a.Value());
        // other still shows the zero it loaded, which SetOther's values differ from.
        QVERIFY(other.Value() != a.Value());
        // The image itself waits for the write.
        QCOMPARE(int(m.Byte(Addr)), 0);

        // And back from the other page.
        b.Bound->SetDefault();
        // b's SetDefault reaches a the same way, so both again show one value.
        QCOMPARE(a.Value(), b.Value());
    }

    // A box and a two-item group share bit 0 of Addr but differ in class: neither follows the
    // other, in either direction.
    void siblingsOfAnotherClassDoNotFollow()
    {
        TMemoryFixture m;
        TKVCheckBox box;
        TKVRadioGroup group;
        group.SetItems({QStringLiteral("off"), QStringLiteral("on")});
        Bind(box, stBit, Addr, sb0);
        Bind(group, stBit, Addr, sb0);
        m.Attach(box);
        m.Attach(group);
        m.Preset(Addr, std::uint8_t(0));
        box.LoadData();
        group.LoadData();
        QCOMPARE(group.ItemIndex(), 0);
        box.setChecked(true);
        QCOMPARE(group.ItemIndex(), 0);
        group.SetItemIndex(1);
        group.SetItemIndex(0);
        QVERIFY(box.isChecked());
    }

    void loadAfterRead()
    {
        // The item drives the loads: a changed byte reloads the controls that show it.
        TMemoryFixture m;
        TKVCheckBox box;
        TKVTrackBar bar;
        bar.setRange(0, 255);
        Bind(box, stBit, Addr, sb3);
        Bind(bar, stByte, Addr + 1);
        m.Attach(box);
        m.Attach(bar);
        // 0x08 is bit 3 (sb3), so the box ticks; 0x2A is 42 for the track bar at Addr + 1.
        m.Preset(Addr, QByteArray("\x08\x2A", 2));
        // Presetting writes the bytes directly; marking them changed and notifying is what makes
        // the item reload the controls attached to it.
        m.Item.MarkChanged(Addr, 2);
        m.Item.NotifyChanged();
        QVERIFY(box.isChecked());
        QCOMPARE(bar.Position(), 42);
    }

    void unattachedControlsNotifyNobody()
    {
        TKVCheckBox box;
        TKVTrackBar bar;
        box.setChecked(true);
        bar.SetPosition(5);
        box.SetDefault();
        bar.SetDefault();
        // With no default value set, SetDefault unticks the box and puts the bar at 0.
        QVERIFY(!box.isChecked());
        QCOMPARE(bar.Position(), 0);
        // Nothing attached: loads and stores fail cleanly.
        box.setObjectName(QStringLiteral("cbX"));
        box.setText(QStringLiteral("X"));
        try {
            box.LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            // The error text is the object name, the caption in parentheses, then a fixed message.
            QCOMPARE(e.Text(), QString::fromUtf16(u"cbX (X): Ошибка инициализации"));
        }
        QVERIFY_THROWS_EXCEPTION(EComp, box.StoreData());
    }

    void addressOutsideTheMemory_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addRow("check box") << int(kCheckBox);
        QTest::addRow("radio group") << int(kRadioGroup);
        QTest::addRow("track bar") << int(kTrackBar);
        QTest::addRow("memo") << int(kMemo);
        QTest::addRow("label") << int(kLabel);
    }

    void addressOutsideTheMemory()
    {
        QFETCH(int, kind);
        // Eight bytes, so Addr 12 lies outside the image and every kind's load throws.
        TMemoryFixture m(8);
        TAnyControl c{TKind(kind)};
        m.Attach(*c.Bound);
        try {
            c.Bound->LoadData();
            QFAIL("no error");
        } catch (const EComp &e) {
            // Same layout as for an unattached box, with the kind's own caption.
            QCOMPARE(e.Text(), QStringLiteral("ctl (%1): ").arg(c.Bound->GetCaption()) +
                                   QString::fromUtf16(u"Ошибка инициализации"));
        }
    }

    void defaultsThroughTheItem()
    {
        // Restoring defaults: every control puts its default, the item holds it afterwards.
        TMemoryFixture m;
        // Starts invalid; the clear, the transfer and the stores below leave it valid.
        m.Item.SetValid(false);
        TKVCheckBox box;
        box.SetDefaultValue(true);
        Bind(box, stBit, 10, sb6);
        TKVRadioGroup group;
        group.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        group.SetDefaultValue(2);
        Bind(group, stBits, 11, sb0);
        TKVTrackBar bar;
        bar.setRange(0, 1000);
        bar.SetDefaultValue(500);
        Bind(bar, stHL, 12);
        TKVMemo memo;
        memo.SetDefaultValue(QStringLiteral("OK"));
        Bind(memo, stString, 14, sb0, 3);
        for (IBoundControl *c : std::initializer_list<IBoundControl *>{&box, &group, &bar, &memo})
            m.Attach(*c);

        m.Item.Clear(&m.Bus);
        m.Item.Transfer(nullptr); // no channel: nothing written, nothing stored
        for (IBoundControl *c : std::initializer_list<IBoundControl *>{&box, &group, &bar, &memo})
            c->StoreData();
        // Traced per control: bit 6 (sb6) of byte 10 gives 0x40; 500 as stHL is 0x01F4, high byte
        // first at bytes 12 and 13; OK in three bytes gives 4f 4b and a zero at bytes 14 to 16.
        QCOMPARE(m.Bytes(10, 7), QByteArray::fromHex("400301f44f4b00"));
        QVERIFY(m.Item.IsValid());
        QVERIFY(m.Item.IsModified());
        // Every byte from 10 to 16 is dirty, including byte 11, which the radio group wrote.
        for (int a = 10; a < 17; ++a)
            QVERIFY(m.Item.IsDirty(a));
    }

    void radioGroupIndexRules()
    {
        TMemoryFixture m;
        TKVRadioGroup group;
        group.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        Bind(group, stByteLo, Addr);
        m.Attach(group);
        m.Preset(Addr, std::uint8_t(0x91));
        // No selection yet: a store leaves the byte as the module has it.
        QCOMPARE(group.ItemIndex(), -1);
        group.StoreData();
        QCOMPARE(int(m.Byte(Addr)), 0x91);
        QVERIFY(!m.Item.IsDirty(Addr));
        // Indices are clamped: 9 goes to the last item, 2, and any negative index to -1, which
        // clears every button and empties AsString.
        group.SetItemIndex(9);
        QCOMPARE(group.ItemIndex(), 2);
        group.SetItemIndex(-5);
        QCOMPARE(group.ItemIndex(), -1);
        QCOMPARE(group.AsString(), QString());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!group.Button(i)->isChecked());
        group.SetItemIndex(2);
        // Fewer items: the selection moves to the last one.
        group.SetItems({QStringLiteral("x"), QStringLiteral("y")});
        QCOMPARE(group.ItemIndex(), 1);
        QVERIFY(group.Button(1)->isChecked());
        QCOMPARE(group.AsString(), QStringLiteral("y"));
    }

    void memoKeepsToWhatTheModuleHolds()
    {
        TMemoryFixture m;
        TKVMemo memo;
        // Six bound bytes limit the text.
        Bind(memo, stString, Addr, sb0, 6);
        m.Attach(memo);
        m.Preset(Addr, QByteArray(6, '\0'));
        memo.LoadData();
        memo.show();
        QVERIFY(QTest::qWaitForWindowActive(&memo));
        QTest::keyClicks(&memo, QStringLiteral("abcdefgh"));
        // Typing past six characters is refused, keeping abcdef.
        QCOMPARE(memo.Text(), QStringLiteral("abcdef"));
        // A line break takes two bytes (CR LF).
        memo.SetText(QString());
        QTest::keyClicks(&memo, QStringLiteral("ab"));
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, QStringLiteral("cdef"));
        // ab takes 2 bytes, the line break 2 and cd the last 2, so ef is refused.
        QCOMPARE(memo.Text(), QStringLiteral("ab\ncd"));
        // Characters code page 1251 cannot hold are refused; Cyrillic is welcome.
        memo.SetText(QString::fromUtf16(u"Я\u6f22€"));
        QCOMPARE(memo.Text(), QString::fromUtf16(u"Я€"));
        memo.StoreData();
        // In code page 1251 Я is 0xDF and € is 0x88, followed by four zero bytes.
        QCOMPARE(m.Bytes(Addr, 6), QByteArray::fromHex("df8800000000"));
        QVERIFY(m.Item.IsModified());
    }

    // Texts for lists come from AsString and GetCaption; neither needs an attached fixture.
    void textsForLists()
    {
        TKVCheckBox box(QStringLiteral("Cap"));
        QVERIFY(box.AsString().isEmpty()); // no value yet
        box.setChecked(false);
        QCOMPARE(box.AsString(), QString::fromUtf16(u"нет"));
        box.setChecked(true);
        QCOMPARE(box.AsString(), QString::fromUtf16(u"да"));
        QCOMPARE(box.GetCaption(), QStringLiteral("Cap"));

        TKVTrackBar bar;
        QVERIFY(bar.AsString().isEmpty()); // no value yet
        // SetDefault gives the bar a value, so AsString stops being empty and returns the value
        // label's text.
        bar.SetDefault();
        bar.ExtLabel()->setText(QStringLiteral("Level"));
        bar.ValueLabel()->setText(QStringLiteral("3 s"));
        QCOMPARE(bar.GetCaption(), QStringLiteral("Level"));
        QCOMPARE(bar.AsString(), QStringLiteral("3 s"));
        bar.setRange(0, 10);
        bar.SetPosition(7);
        delete bar.ValueLabel(); // a freed label is forgotten
        // Without a value label, AsString falls back to the position number.
        QCOMPARE(bar.AsString(), QStringLiteral("7"));

        TKVLabeledMemo memo;
        memo.ExtLabel()->setText(QStringLiteral("Phone"));
        QCOMPARE(memo.GetCaption(), QStringLiteral("Phone"));
        TKVMemo plain;
        // A plain memo has no caption.
        QCOMPARE(plain.GetCaption(), QString());

        QWidget grid;
        grid.setObjectName(QStringLiteral("gridOut"));
        TKVData data;
        QCOMPARE(data.GetCaption(), QString());
        data.SetControl(&grid);
        // A data item with no caption of its own takes its control's object name; OnAsString
        // replaces its text.
        QCOMPARE(data.GetCaption(), QStringLiteral("gridOut"));
        data.OnAsString = [](QObject *, QString &value) { value = QStringLiteral("4 outputs"); };
        QCOMPARE(data.AsString(), QStringLiteral("4 outputs"));
    }

    void dataItemForgetsAFreedControl()
    {
        TKVData data;
        auto *grid = new QWidget;
        data.SetControl(grid);
        delete grid;
        // The item follows its control's destruction and clears the pointer.
        QCOMPARE(data.Control(), nullptr);
    }

    void dataItemFollowsReadOnly()
    {
        TMemoryFixture m(1024);
        QWidget grid;
        TKVData data;
        data.SetControl(&grid);
        QList<bool> told;
        data.OnSetEnableEvent = [&](QObject *, bool enabled) { told << enabled; };
        Bind(data, stArray, Addr, sb0, 2);
        data.Binding().ReadOnlyAddr = FlagAddr;
        data.Binding().ReadOnlyBit = sb7;
        m.Attach(data);
        m.Preset(Addr, QByteArray(2, '\0'));
        // Bit 7 (sb7): 0x7F clears it and disables the grid, then 0x80 sets it; each load reports
        // the new state to OnSetEnableEvent, giving false then true.
        m.Preset(FlagAddr, std::uint8_t(0x7F));
        data.LoadData();
        QVERIFY(!grid.isEnabled());
        m.Preset(FlagAddr, std::uint8_t(0x80));
        data.LoadData();
        QVERIFY(grid.isEnabled());
        QCOMPARE(told, (QList<bool>{false, true}));
    }

    void dataItemReplacesItsBinding()
    {
        TMemoryFixture m;
        TKVData data;
        m.Attach(data);
        TComponentData other;
        other.Addr = 77;
        other.DataType = stArray;
        other.MaxVal = 6;
        other.LanAddr = 3;
        other.ReadOnlyAddr = 260;
        // SetComponentData copies the shown fields of the binding and drops the link to the item's
        // memory.
        data.SetComponentData(other);
        QCOMPARE(data.GetAddr(), 77);
        QCOMPARE(data.GetMaxVal(), 6);
        QCOMPARE(data.GetLanAddr(), std::uint8_t(3));
        QCOMPARE(data.GetReadOnlyAddr(), 260);
        // Detached until bound again, and no longer a listener of the old item.
        QCOMPARE(data.GetMem(), nullptr);
        QVERIFY(m.Item.Listeners().empty());
    }

    void markerOffsetAtLeastTwo()
    {
        TKVLabel lamp(QStringLiteral("Door"));
        // The offset defaults to 8, and values under 2 are raised to 2.
        QCOMPARE(lamp.MarkerOffset(), 8);
        lamp.SetMarkerOffset(0);
        QCOMPARE(lamp.MarkerOffset(), 2);
        lamp.SetMarkerOffset(-4);
        QCOMPARE(lamp.MarkerOffset(), 2);
        lamp.SetMarkerOffset(5);
        QCOMPARE(lamp.MarkerOffset(), 5);
        // The marker is as wide as one W in the label's font.
        const int m = lamp.MarkerSize();
        QCOMPARE(m, lamp.fontMetrics().horizontalAdvance(QLatin1Char('W')));
        // Without a caption the label is the marker, its offset and 8 pixels wide.
        TKVLabel empty{QString()};
        QCOMPARE(empty.MarkerSize(), m);
        empty.SetMarkerOffset(5);
        // An empty label is marker plus offset plus 8 wide: 5 + 8 = 13, then 12 + 8 = 20.
        QCOMPARE(empty.sizeHint().width() - m, 13);
        empty.SetMarkerOffset(12);
        QCOMPARE(empty.sizeHint().width() - m, 20);
        // A caption adds its measured width; the label is as high as a line of text.
        QCOMPARE(lamp.sizeHint().width() - m - 13,
                 lamp.fontMetrics().horizontalAdvance(QStringLiteral("Door")));
        QCOMPARE(lamp.sizeHint().height(), lamp.fontMetrics().height());
    }
};

// Creates the application Qt Test needs and runs the private slots of TestControlState.
QTEST_MAIN(TestControlState)
#include "tst_controlstate.moc"
