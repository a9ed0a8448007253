/*
 * Builds real windows around the bound controls (check box, track bar, labeled memo, radio group,
 * lamp label and a data item tied to a plain editor or a grid), shows them, and checks what is
 * drawn and where. The checks cover widget geometry, grabbed pixels, focus and key handling, and
 * the unwritten-change mark. Controls that carry data are bound with Bind to a byte address of a
 * TMemoryFixture and attached to it. LoadData reads the preset byte into the control, and
 * StoreData writes it back. Each slot owns its window on the stack, so widgets parented through
 * the layout are freed with it. Slots ending in _data feed rows to the slot of the same name.
 */
#include <cstdlib>

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QLineEdit>
#include <QTableWidget>

#include "bound/controls/controlhelpers.h"
#include "bound/controls/kvcheckbox.h"
#include "bound/controls/kvdata.h"
#include "bound/controls/kvlabel.h"
#include "bound/controls/kvlabeledmemo.h"
#include "bound/controls/kvradiogroup.h"
#include "bound/controls/kvtrackbar.h"
#include "bound/controls/labelattachment.h"
#include "bound/controls/labeledhost.h"
#include "memoryfixture.h"

using namespace korvan;
using namespace korvan::test;

namespace {

// Returns "Item 0" up to "Item count-1"; a count of 0 or less gives an empty list.
QStringList ItemList(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("Item %1").arg(i);
    return items;
}

// Centre line of a widget, in its parent's coordinates.
int MiddleY(const QWidget *w)
{
    return w->geometry().center().y();
}

// Colours within one unit a channel: the luminance steps of 1/240 round either way.
bool Near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1;
}

// Formats a colour as "(r, g, b)" in Latin-1 bytes, for the failure message of COMPARE_COLOR.
QByteArray Rgb(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toLatin1();
}

// A macro rather than a function, so a failure is reported at the caller's line; the message names
// both colours.
#define COMPARE_COLOR(actual, expected)                                                            \
    QVERIFY2(Near(actual, expected), (Rgb(actual) + " instead of " + Rgb(expected)).constData())

} // namespace

// What a user sees of the controls: where captions, buttons and labels sit, the lamp, and
// the keyboard.
class TestControlLook : public QObject
{
    Q_OBJECT

private slots:
    // A changed setting not written yet is shown italic in its own colour on the widget that
    // names it, apart from bold (differs from the default); taking the mark off gives the
    // widget's colour back. A data item drawn in a grid has no widget of its own to mark.
    void unwrittenMarkOnEveryKind()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new TKVCheckBox(QStringLiteral("Флажок"));
        auto *bar = new TKVTrackBar;
        bar->ExtLabel()->setText(QStringLiteral("Время"));
        auto *bareBar = new TKVTrackBar;
        auto *memo = new TKVLabeledMemo;
        auto *group = new TKVRadioGroup;
        group->SetCaption(QStringLiteral("Режим"));
        auto *edit = new QLineEdit;
        auto *grid = new QTableWidget(2, 2);
        // Each element is cast to QWidget* because a braced list needs a single element type.
        for (QWidget *w : {static_cast<QWidget *>(box), static_cast<QWidget *>(bar),
                           static_cast<QWidget *>(bareBar), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(group), static_cast<QWidget *>(edit),
                           static_cast<QWidget *>(grid)})
            layout->addWidget(w);
        // A data item that is not a widget itself; SetControl ties it to the editor, whose font
        // and palette then carry its mark.
        TKVData number(&window);
        number.SetControl(edit);
        TKVData cell(&window);
        cell.SetControl(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken before any mark is set, so the unmark loop below can check that the widget's own
        // colour comes back.
        const QColor plain = box->palette().color(QPalette::WindowText);
        // Bold is set first so the test can show that setting and clearing the italic mark leave
        // the bold untouched.
        SetBold(box, true);

        // Each control is paired with the widget expected to carry its mark: a captioned track bar
        // marks its caption label, and a bar without a caption marks its value label.
        const std::vector<std::pair<IBoundControl *, QWidget *>> marked = {
            {box, box},
            {bar, bar->ExtLabel()},
            {bareBar, bareBar->ValueLabel()},
            {memo, memo->ExtLabel()},
            {&number, edit},
        };
        for (const auto &[control, widget] : marked) {
            // ShowUnwritten returns true only when it found a widget to mark.
            QVERIFY(ShowUnwritten(*control, true));
            QVERIFY(widget->font().italic());
            QCOMPARE(widget->palette().color(QPalette::WindowText), UnwrittenColor());
        }
        QVERIFY(box->font().bold());
        // The radio group is checked through its own Unwritten flag, not through a font.
        QVERIFY(ShowUnwritten(*group, true));
        QVERIFY(group->Unwritten());
        // The grid-bound item has nothing to mark, so the call returns false and the grid font
        // stays upright.
        QVERIFY(!ShowUnwritten(cell, true));
        QVERIFY(!grid->font().italic());

        for (const auto &[control, widget] : marked) {
            ShowUnwritten(*control, false);
            QVERIFY(!widget->font().italic());
            QCOMPARE(widget->palette().color(QPalette::WindowText), plain);
        }
        QVERIFY(box->font().bold());
        ShowUnwritten(*group, false);
        QVERIFY(!group->Unwritten());
    }

    // Positions are stored as int, and the test casts them back to TLabelPosition.
    void radioCaptionLeftOrAbove_data()
    {
        QTest::addColumn<int>("position");
        QTest::addRow("left") << int(lpLeft);
        QTest::addRow("above") << int(lpAbove);
    }

    void radioCaptionLeftOrAbove()
    {
        QFETCH(int, position);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *group = new TKVRadioGroup;
        layout->addWidget(group);
        group->SetCaption(QString::fromUtf16(u"Режим сирены"));
        group->SetItems(ItemList(2));
        group->SetLabelPosition(TLabelPosition(position));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Width of the caption in the group's own font; both placements are measured against it.
        const int captionWidth = group->fontMetrics().horizontalAdvance(group->Caption());
        const QRect first = group->Button(0)->geometry();
        if (position == lpLeft) {
            // The buttons start right of the caption, on the caption's line.
            QVERIFY(first.left() >= captionWidth);
            // Button 1 sits directly under button 0, with no gap between them.
            QCOMPARE(first.top(), group->Button(1)->geometry().top() - first.height());
        } else {
            // Above: the buttons start at least one text line down, and they begin under the
            // caption rather than after it.
            QVERIFY(first.top() >= group->fontMetrics().height());
            QVERIFY(first.left() < captionWidth);
        }
        // The caption is drawn where the layout left room for it, and only there.
        const QImage image = group->grab().toImage();
        // The bottom-right pixel is taken as the background, so it must hold no ink; image.valid
        // skips points of the rectangle that lie outside the image.
        auto inked = [&](const QRect &r) {
            const QColor background = image.pixelColor(image.width() - 1, image.height() - 1);
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (image.valid(x, y) && image.pixelColor(x, y) != background) return true;
            return false;
        };
        // Left: the strip left of the first button, on its row. Above: the band above the first
        // button, as wide as the caption.
        const QRect captionArea = position == lpLeft
                                      ? QRect(0, first.top(), first.left() - 1, first.height())
                                      : QRect(0, 0, captionWidth, first.top() - 1);
        QVERIFY(inked(captionArea));
        // No frame: the bottom row of pixels right of the buttons stays empty.
        QVERIFY(!inked(QRect(0, image.height() - 1, image.width(), 1)));
    }

    // SetItemsLeft(150) makes the buttons start at x 150 or later, even with a one-letter caption.
    void radioItemsLeftReservesTheRoom()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *group = new TKVRadioGroup;
        layout->addWidget(group);
        group->SetCaption(QStringLiteral("A"));
        group->SetItems(ItemList(2));
        group->SetItemsLeft(150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(group->Button(0)->geometry().left() >= 150);
    }

    void radioColumnsFillColumnByColumn_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Rows are the item count divided by the columns, rounded up: 5 items in 2 columns need 3
        // rows.
        QTest::addRow("5 in 2") << 5 << 2 << 3;
        QTest::addRow("4 in 4") << 4 << 4 << 1;
        QTest::addRow("7 in 3") << 7 << 3 << 3;
        QTest::addRow("3 in 1") << 3 << 1 << 3;
        // Columns are capped at 16, and 2 items still fill only 1 row.
        QTest::addRow("2 in 40 (clamped to 16)") << 2 << 40 << 1;
    }

    void radioColumnsFillColumnByColumn()
    {
        QFETCH(int, items);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *group = new TKVRadioGroup;
        layout->addWidget(group);
        group->SetItems(ItemList(items));
        group->SetColumns(columns);
        // Columns() reports the capped value, not the requested one.
        QCOMPARE(group->Columns(), std::min(columns, 16));
        // A wide window keeps the columns from being squeezed together.
        window.resize(900, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < items; ++i) {
            const QRect r = group->Button(i)->geometry();
            QVERIFY(group->Button(i)->isVisible());
            // Items fill down a column first. With 5 items and 3 rows, item 4 is row 1 of column
            // 1, so it shares its top with button 1 and its left edge with button 3.
            const int row = i % rows;
            const int column = i / rows;
            QCOMPARE(r.top(), group->Button(row)->geometry().top());
            QCOMPARE(r.left(), group->Button(column * rows)->geometry().left());
            // Within a column each button lies below the one before, and each column starts right
            // of the previous column's right edge.
            if (row > 0) QVERIFY(r.top() > group->Button(i - 1)->geometry().top());
            if (column > 0) QVERIFY(r.left() > group->Button(i - rows)->geometry().right());
        }
    }

    void radioArrowKeysMoveTheSelection()
    {
        TMemoryFixture m;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *group = new TKVRadioGroup;
        layout->addWidget(group);
        group->SetItems(ItemList(3));
        group->SetColumns(1);
        // The group's item index is bound to the byte at address 5 of the fixture.
        Bind(*group, stByte, 5);
        m.Attach(*group);
        m.Preset(5, std::uint8_t(0));
        group->LoadData();
        // The modified flag is cleared after the load, so the check after the key press shows that
        // the key itself set it.
        m.Item.SetModified(false);
        window.show();
        // Key focus needs an active window; being exposed is not enough.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        group->Button(0)->setFocus();
        QTRY_VERIFY(group->Button(0)->hasFocus());
        // Down selects the next item and also moves the focus to its button.
        QTest::keyClick(group->Button(0), Qt::Key_Down);
        QCOMPARE(group->ItemIndex(), 1);
        QVERIFY(group->Button(1)->hasFocus());
        QVERIFY(m.Item.IsModified());
        QTest::keyClick(group->Button(1), Qt::Key_Down);
        QCOMPARE(group->ItemIndex(), 2);
        QTest::keyClick(group->Button(2), Qt::Key_Up);
        QCOMPARE(group->ItemIndex(), 1);
        // The selected index 1 is written back to byte 5.
        group->StoreData();
        QCOMPARE(int(m.Byte(5)), 1);
    }

    void trackBarLabelsOnTheirSides_data()
    {
        QTest::addColumn<int>("ext");
        QTest::addColumn<int>("value");
        // Each row puts the two labels on opposite sides of the bar.
        QTest::addRow("left, right") << int(lpLeft) << int(lpRight);
        QTest::addRow("above, below") << int(lpAbove) << int(lpBelow);
        QTest::addRow("right, left") << int(lpRight) << int(lpLeft);
        QTest::addRow("below, above") << int(lpBelow) << int(lpAbove);
    }

    void trackBarLabelsOnTheirSides()
    {
        QFETCH(int, ext);
        QFETCH(int, value);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TKVTrackBar;
        bar->ExtLabel()->setText(QString::fromUtf16(u"Длительность"));
        bar->ValueLabel()->setText(QStringLiteral("10 s"));
        bar->SetExtLabelPosition(TLabelPosition(ext));
        bar->SetValueLabelPosition(TLabelPosition(value));
        // The host wraps the bar together with its attachment and keeps room for the labels around
        // it.
        auto *host = new TLabeledHost(bar, bar->Attachment());
        layout->addWidget(host);
        window.resize(400, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QRect s = bar->geometry();
        for (auto [label, position, spacing] :
             {std::tuple{bar->ExtLabel(), ext, bar->ExtLabelSpacing()},
              std::tuple{bar->ValueLabel(), value, bar->ValueLabelSpacing()}}) {
            // The labels are siblings of the bar, not its children, so they can be placed outside
            // its rectangle.
            QCOMPARE(label->parentWidget(), bar->parentWidget());
            QVERIFY(label->isVisible());
            const QRect r = label->geometry();
            // Inside the room the host keeps for it.
            QVERIFY(host->rect().contains(r));
            // Spacing is the gap of empty pixels between label and bar. With spacing 8 and the
            // bar's left at 100, a left label ends at x 91. Side labels are centred vertically on
            // the bar; labels above and below line up with its left edge.
            switch (position) {
            case lpLeft:
                QCOMPARE(r.right() + 1 + spacing, s.left());
                QCOMPARE(MiddleY(label), MiddleY(bar));
                break;
            case lpRight:
                QCOMPARE(r.left(), s.right() + 1 + spacing);
                QCOMPARE(MiddleY(label), MiddleY(bar));
                break;
            case lpAbove:
                QCOMPARE(r.bottom() + 1 + spacing, s.top());
                QCOMPARE(r.left(), s.left());
                break;
            case lpBelow:
                QCOMPARE(r.top(), s.bottom() + 1 + spacing);
                QCOMPARE(r.left(), s.left());
                break;
            }
        }
        // Default gaps are 8 for the caption label and 4 for the value label.
        QCOMPARE(bar->ExtLabelSpacing(), 8);
        QCOMPARE(bar->ValueLabelSpacing(), 4);
    }

    void labelsFollowTheirOwner()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TKVTrackBar;
        bar->setObjectName(QStringLiteral("tbDelay"));
        // Until given a caption, a label shows its owner's name.
        QCOMPARE(bar->ExtLabel()->text(), QStringLiteral("tbDelay"));
        // The bar is the caption label's buddy, so the label's shortcut gives focus to the bar.
        QCOMPARE(bar->ExtLabel()->buddy(), bar);
        auto *host = new TLabeledHost(bar, bar->Attachment());
        layout->addWidget(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(bar->ValueLabel()->isVisible());

        // Hiding, showing, enabling and disabling the bar are passed on to both labels.
        bar->hide();
        QVERIFY(!bar->ExtLabel()->isVisible());
        QVERIFY(!bar->ValueLabel()->isVisible());
        bar->show();
        QVERIFY(bar->ExtLabel()->isVisible());

        bar->setEnabled(false);
        QVERIFY(!bar->ExtLabel()->isEnabled());
        bar->setEnabled(true);
        QVERIFY(bar->ValueLabel()->isEnabled());

        // A longer value text moves nothing but the label, and the host makes room.
        const int before = host->sizeHint().width();
        bar->ValueLabel()->setText(QStringLiteral("a much longer value text"));
        QVERIFY(host->sizeHint().width() > before);
        QCOMPARE(bar->ValueLabel()->width(), bar->ValueLabel()->sizeHint().width());

        // Another parent: the labels go along.
        QWidget other;
        bar->setParent(&other);
        QCOMPARE(bar->ExtLabel()->parentWidget(), &other);
        QCOMPARE(bar->ValueLabel()->parentWidget(), &other);

        // A track bar takes its labels with it.
        QPointer<TKVBoundLabel> ext = bar->ExtLabel();
        delete bar;
        QVERIFY(ext.isNull());
    }

    void labeledMemoCaptionAbove()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *memo = new TKVLabeledMemo;
        memo->ExtLabel()->setText(QString::fromUtf16(u"Телефон"));
        layout->addWidget(new TLabeledHost(memo, memo->Attachment()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A labeled memo puts its caption above by default, with a gap of 3.
        QCOMPARE(memo->ExtLabelPosition(), lpAbove);
        QCOMPARE(memo->ExtLabelSpacing(), 3);
        // The caption's bottom edge plus the 3-pixel gap meets the memo's top, and both start at
        // the same x.
        QCOMPARE(memo->ExtLabel()->geometry().bottom() + 1 + 3, memo->geometry().top());
        QCOMPARE(memo->ExtLabel()->x(), memo->x());
    }

    void trackBarKeyboard()
    {
        TMemoryFixture m;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new TKVTrackBar;
        bar->setRange(0, 10);
        Bind(*bar, stByte, 3);
        m.Attach(*bar);
        // Counts OnChange calls. The handler shows the position times 5 in the value label, so
        // position 4 shows "20".
        int changes = 0;
        bar->OnChange = [&](QObject *sender) {
            ++changes;
            auto *b = static_cast<TKVTrackBar *>(sender);
            b->ValueLabel()->setText(QString::number(b->Position() * 5));
        };
        layout->addWidget(new TLabeledHost(bar, bar->Attachment()));
        m.Preset(3, std::uint8_t(4));
        bar->LoadData();
        // Loading the preset byte 4 fires OnChange once.
        QCOMPARE(changes, 1);
        QCOMPARE(bar->ValueLabel()->text(), QStringLiteral("20"));
        // An unchanged load still runs the handling once.
        bar->LoadData();
        QCOMPARE(changes, 2);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bar->setFocus();
        QTRY_VERIFY(bar->hasFocus());
        // Right steps the position by one, from 4 to 5, and the handler updates the label to "25".
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(bar->Position(), 5);
        QCOMPARE(bar->ValueLabel()->text(), QStringLiteral("25"));
        QTest::keyClick(bar, Qt::Key_PageUp); // page size 1
        QCOMPARE(bar->Position(), 6);
        // End and Home jump to the ends of the range 0..10 set above.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(bar->Position(), 10);
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(bar->Position(), 0);
        QVERIFY(m.Item.IsModified());
    }

    void lampPainting_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addRow("off") << false;
        QTest::addRow("on") << true;
    }

    void lampPainting()
    {
        QFETCH(bool, active);
        QWidget window;
        QPalette pal = window.palette();
        // The window grey of 192 is the base from which the ring colours below are derived; it is
        // also the background used in the scans.
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        window.setPalette(pal);
        auto *layout = new QVBoxLayout(&window);
        auto *lamp = new TKVLabel(QStringLiteral("Door"));
        lamp->SetMarkerColor(QColor(0, 0, 200));
        lamp->SetActive(active);
        layout->addWidget(lamp);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage image = lamp->grab().toImage();
        // The marker is MarkerSize wide and starts at x 1 of the label.
        const QRect marker = lamp->MarkerRect();
        QCOMPARE(marker.width(), lamp->MarkerSize());
        QCOMPARE(marker.left(), 1);
        const QColor base(0xC0, 0xC0, 0xC0);
        // The outer ring is the label's grey 192 darkened by 50 of 240 luminance steps (139);
        // when active, the next ring is it lightened by 19 steps (212) and the centre the
        // marker's blue lightened by 19 steps (0, 0, 240).
        COMPARE_COLOR(image.pixelColor(marker.topLeft()), QColor(139, 139, 139));
        const QColor centre = image.pixelColor(marker.center());
        if (active) {
            COMPARE_COLOR(centre, QColor(0, 0, 240));
            COMPARE_COLOR(image.pixelColor(marker.topLeft() + QPoint(1, 1)), QColor(212, 212, 212));
        } else {
            // When inactive, the centre and the inner ring are left in the background grey.
            QCOMPARE(centre.rgb(), base.rgb());
            QCOMPARE(image.pixelColor(marker.topLeft() + QPoint(1, 1)).rgb(), base.rgb());
        }
        // The caption starts MarkerOffset right of the lamp.
        bool inkLeftOfCaption = false;
        // Every pixel between the marker's right edge and the caption start must be background, in
        // every row.
        const int captionX = lamp->MarkerSize() + lamp->MarkerOffset();
        for (int y = 0; y < image.height(); ++y)
            for (int x = marker.right() + 1; x < captionX; ++x)
                inkLeftOfCaption |= image.pixelColor(x, y) != base;
        QVERIFY(!inkLeftOfCaption);
    }

    void lampImages()
    {
        QPixmap off(10, 10);
        off.fill(Qt::red);
        QPixmap on(10, 10);
        on.fill(Qt::green);
        TKVLabel lamp(QStringLiteral("Engine"));
        // The lamp is never shown; grab still paints it at its size-hint size.
        lamp.SetImages({off, QPixmap(), on}, 2);
        lamp.resize(lamp.sizeHint());
        // Two pixels inside the marker's corner lie within the 10x10 pixmap. The red image shows
        // while inactive and the green one after SetActive(true).
        const QPoint inside = lamp.MarkerRect().topLeft() + QPoint(2, 2);
        QCOMPARE(lamp.grab().toImage().pixelColor(inside), QColor(Qt::red));
        lamp.SetActive(true);
        QCOMPARE(lamp.grab().toImage().pixelColor(inside), QColor(Qt::green));
    }

    // Luminance on the scale of 240 steps, shifted and held within 0..240; hue and
    // saturation stay.
    void adjustLuma_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QColor>("expected");
        // Worked case: 192 on the 240 scale is 181. Minus 50 gives 131, which maps back to 139.
        QTest::newRow("grey 192 -50") << QColor(192, 192, 192) << -50 << QColor(139, 139, 139);
        QTest::newRow("grey 192 +19") << QColor(192, 192, 192) << 19 << QColor(212, 212, 212);
        QTest::newRow("grey 128 -50") << QColor(128, 128, 128) << -50 << QColor(75, 75, 75);
        QTest::newRow("grey 128 +19") << QColor(128, 128, 128) << 19 << QColor(148, 148, 148);
        QTest::newRow("blue +19") << QColor(0, 0, 200) << 19 << QColor(0, 0, 240);
        QTest::newRow("red +19") << QColor(200, 40, 40) << 19 << QColor(217, 64, 64);
        QTest::newRow("red -50") << QColor(200, 40, 40) << -50 << QColor(111, 22, 22);
        QTest::newRow("green -50") << QColor(40, 160, 80) << -50 << QColor(19, 75, 38);
        QTest::newRow("green +19") << QColor(40, 160, 80) << 19 << QColor(48, 192, 96);
        // White is already at the top of the scale, so +19 is held at 255; black at -50 is
        // likewise held at 0.
        QTest::newRow("white +19 stays") << QColor(Qt::white) << 19 << QColor(255, 255, 255);
        QTest::newRow("white -50") << QColor(Qt::white) << -50 << QColor(202, 202, 202);
        QTest::newRow("black -50 stays") << QColor(Qt::black) << -50 << QColor(0, 0, 0);
        QTest::newRow("black +19") << QColor(Qt::black) << 19 << QColor(20, 20, 20);
    }

    void adjustLuma()
    {
        QFETCH(QColor, color);
        QFETCH(int, delta);
        QFETCH(QColor, expected);
        // AdjustLuma is static and needs no widget. The result may differ from the expected colour
        // by one unit per channel.
        COMPARE_COLOR(TKVLabel::AdjustLuma(color, delta), expected);
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestControlLook)
#include "tst_controllook.moc"
