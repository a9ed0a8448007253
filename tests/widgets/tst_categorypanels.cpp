/*
 * Tests a scrollable list of collapsible categories, plus two helpers that convert between QColor
 * and a BGR integer. Most tests build a window whose layout holds the list, add labelled
 * categories, show the window, and then check the list through its public calls: order and
 * ownership of contents, visibility after showing, toggling by mouse and keys, focus movement and
 * scrolling, header painting read back from grabbed pixels, caption fonts, and removal. Tests that
 * depend on focus, geometry or painting first wait for the window to be exposed or active, because
 * Qt sets those only after the window system answers.
 */
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "widgets/bgrcolor.h"
#include "widgets/categoryheader.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"

using namespace korvan;

class TestCategoryPanels : public QObject
{
    Q_OBJECT

private:
    // A shown, active list of three categories with a label in each.
    struct TFixture
    {
        // The window owns everything: the layout is built on it, and the layout reparents the list
        // into it, so all of it is destroyed with the fixture.
        QWidget window;
        TCategoryPanels *list;
        // Kept in the order they were added, so contents[i] is the content of Category(i).
        QList<QLabel *> contents;

        TFixture()
        {
            auto *layout = new QVBoxLayout(&window);
            list = new TCategoryPanels;
            layout->addWidget(list);
            for (const char *name : {"first", "second", "third"}) {
                auto *label = new QLabel(QLatin1String(name));
                contents.append(label);
                list->AddCategory(QLatin1String(name), label);
            }
            // Showing and activating here does not wait. Tests that need real focus, geometry or
            // painting still call qWaitForWindowExposed or qWaitForWindowActive themselves.
            window.resize(300, 400);
            window.show();
            window.activateWindow();
        }
    };

private slots:
    void bgrColours()
    {
        // 16765369 is 0xFFD1B9. Its low byte B9 becomes red, D1 green and the high byte FF blue.
        // BgrFromColor reverses this: (D0, EB, FD) packs to 0xFDEBD0, which is 16640976.
        QCOMPARE(ColorFromBgr(16765369), QColor(0xB9, 0xD1, 0xFF));
        QCOMPARE(ColorFromBgr(14672864), QColor(0xE0, 0xE3, 0xDF));
        QCOMPARE(BgrFromColor(QColor(0xD0, 0xEB, 0xFD)), 16640976);
    }

    void categoriesKeepOrderAndOwnTheirContent()
    {
        TFixture f;
        // For each index the caption, content, ancestry, CategoryOf and IndexOf all agree, so the
        // lookups are inverses of one another.
        QCOMPARE(f.list->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            TCategoryPanel *category = f.list->Category(i);
            QCOMPARE(category->Caption(), f.contents[i]->text());
            QCOMPARE(category->Content(), f.contents[i]);
            QVERIFY(f.list->isAncestorOf(f.contents[i]));
            QCOMPARE(f.list->CategoryOf(f.contents[i]), category);
            QCOMPARE(f.list->IndexOf(category), i);
        }
        // Categories are stacked top to bottom in their order.
        QVERIFY(f.list->Category(0)->y() < f.list->Category(1)->y());
        QVERIFY(f.list->Category(1)->y() < f.list->Category(2)->y());
        // An index past the end gives a null pointer rather than failing.
        QCOMPARE(f.list->Category(3), nullptr);
        // A list names its categories unless told otherwise.
        QVERIFY(f.list->Options().testFlag(TCategoryPanels::coShowCaptions));
    }

    // Categories and contents come up with the list whether they were added before it was
    // shown or after, collapsed ones stay folded, and a content hidden before it was given
    // is shown all the same.
    void contentsShowWithTheList()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new TCategoryPanels;
        layout->addWidget(list);
        auto *plain = new QLabel(QStringLiteral("plain"));
        auto *folded = new QLabel(QStringLiteral("folded"));
        auto *hidden = new QLabel(QStringLiteral("hidden"));
        // The content is hidden before the list gets it. The test expects the list to show it
        // anyway.
        hidden->hide();
        list->AddCategory(QStringLiteral("plain"), plain);
        // AddCategory returns the new category, so it can be collapsed before the window is shown.
        list->AddCategory(QStringLiteral("folded"), folded)->SetCollapsed(true);
        list->AddCategory(QStringLiteral("hidden"), hidden);
        window.resize(300, 400);
        window.show();
        // Visibility means something only once the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto *late = new QLabel(QStringLiteral("late"));
        list->AddCategory(QStringLiteral("late"), late);
        auto *replaced = new QLabel(QStringLiteral("replaced"));
        // Replacing a content after showing must make the new label visible as well.
        list->Category(0)->SetContent(replaced);

        for (int i = 0; i < list->Count(); ++i)
            QVERIFY2(list->Category(i)->isVisible(), qPrintable(list->Category(i)->Caption()));
        QVERIFY(!folded->isVisible());
        for (QLabel *label : {hidden, late, replaced})
            QVERIFY2(label->isVisible(), qPrintable(label->text()));
        // Layout runs in later events, so these checks retry until the late category has a height
        // and sits below the third one.
        QTRY_VERIFY(late->height() > 0);
        QTRY_VERIFY(list->Category(3)->y() > list->Category(2)->y());

        // Expanding the category that was collapsed when added finally shows its content.
        list->Category(1)->SetCollapsed(false);
        QVERIFY(folded->isVisible());
    }

    void clickTogglesAtOnce()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Each CategoryToggled emission carries the category index and its new collapsed state.
        QSignalSpy spy(f.list, &TCategoryPanels::CategoryToggled);
        TCategoryHeader *header = f.list->Category(1)->Header();
        QVERIFY(f.contents[1]->isVisible());

        QTest::mouseClick(header, Qt::LeftButton);
        // No animation: the body is gone as soon as the click returns.
        QVERIFY(f.list->Category(1)->Collapsed());
        QVERIFY(!f.contents[1]->isVisible());
        QVERIFY(header->isVisible());
        QCOMPARE(spy.count(), 1);
        // First click: index 1, now collapsed (true). The second click below reports false.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(0).at(1).toBool(), true);

        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!f.list->Category(1)->Collapsed());
        QVERIFY(f.contents[1]->isVisible());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(1).toBool(), false);

        // The other categories were never touched.
        QVERIFY(f.contents[0]->isVisible());
        QVERIFY(f.contents[2]->isVisible());
    }

    void collapseAndExpandAll()
    {
        TFixture f;
        // CollapseAll and ExpandAll reach all three categories, not just the focused one.
        f.list->CollapseAll();
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.list->Category(i)->Collapsed());
        f.list->ExpandAll();
        for (int i = 0; i < 3; ++i)
            QVERIFY(!f.list->Category(i)->Collapsed());
    }

    void keyboard()
    {
        TFixture f;
        // Key clicks need an active window, so that setFocus gives a real focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.list->setFocus();
        TCategoryHeader *h0 = f.list->Category(0)->Header();
        TCategoryHeader *h1 = f.list->Category(1)->Header();
        TCategoryHeader *h2 = f.list->Category(2)->Header();
        // Focusing the list focuses its first caption.
        QTRY_VERIFY(h0->hasFocus());

        // The key goes to whatever actually holds focus, which after focusing the list is the
        // first header.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(h1->hasFocus());
        QTest::keyClick(h1, Qt::Key_Space);
        QVERIFY(f.list->Category(1)->Collapsed());
        QTest::keyClick(h1, Qt::Key_Return);
        QVERIFY(!f.list->Category(1)->Collapsed());
        // Minus only collapses: a second Minus leaves the category collapsed, while Space and
        // Return toggle. Left also collapses; Right and Plus expand.
        QTest::keyClick(h1, Qt::Key_Minus);
        QVERIFY(f.list->Category(1)->Collapsed());
        QTest::keyClick(h1, Qt::Key_Minus);
        QVERIFY(f.list->Category(1)->Collapsed());
        QTest::keyClick(h1, Qt::Key_Right);
        QVERIFY(!f.list->Category(1)->Collapsed());
        QTest::keyClick(h1, Qt::Key_Left);
        QVERIFY(f.list->Category(1)->Collapsed());
        QTest::keyClick(h1, Qt::Key_Plus);
        QVERIFY(!f.list->Category(1)->Collapsed());

        // End and Home jump to the last and first caption. Down on the last and Up on the first
        // leave the focus where it is.
        QTest::keyClick(h1, Qt::Key_End);
        QVERIFY(h2->hasFocus());
        QTest::keyClick(h2, Qt::Key_Down); // stays on the last
        QVERIFY(h2->hasFocus());
        QTest::keyClick(h2, Qt::Key_Home);
        QVERIFY(h0->hasFocus());
        QTest::keyClick(h0, Qt::Key_Up); // stays on the first
        QVERIFY(h0->hasFocus());
    }

    // A list wider than its view never scrolls sideways when a caption takes the focus (by
    // the list getting the focus, the arrow keys or Tab), so the left edge of its contents
    // stays in sight; going down to a caption below the view scrolls down. A list that fits
    // has nothing to scroll sideways.
    void focusNeverScrollsSideways()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *list = new TCategoryPanels;
        layout->addWidget(list);
        for (int i = 0; i < 8; ++i) {
            auto *wide = new QLabel(QStringLiteral("x"));
            // Labels 900 pixels wide in a 300-pixel window give a sideways scroll range. Eight
            // 120-pixel rows give a vertical one.
            wide->setMinimumSize(900, 120);
            list->AddCategory(QStringLiteral("Category %1").arg(i), wide);
        }
        window.resize(300, 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QScrollBar *sideways = list->horizontalScrollBar();
        // The scroll range is set by a later layout pass, so the check retries until it appears.
        QTRY_VERIFY(sideways->maximum() > 0);

        list->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list->Category(0)->Header()->hasFocus());
        QCOMPARE(sideways->value(), 0);
        for (int i = 1; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QVERIFY(list->Category(i)->Header()->hasFocus());
            QCOMPARE(sideways->value(), 0);
            // The focused caption is in view.
            const QRect caption(list->Category(i)->Header()->mapTo(list->viewport(), QPoint()),
                                list->Category(i)->Header()->size());
            // The header's top-left corner is mapped into the viewport, and the whole caption must
            // fall inside the viewport's height.
            QVERIFY(caption.top() >= 0 && caption.bottom() < list->viewport()->height());
        }
        // Stepping down to the eighth caption scrolled the view down; Home brings it back to the
        // top.
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(sideways->value(), 0);
        // Focus arriving for the Tab reason must not scroll sideways either.
        list->Category(5)->Header()->setFocus(Qt::TabFocusReason);
        QCOMPARE(sideways->value(), 0);

        // Wide enough: no sideways scrolling at all.
        window.resize(1100, 300);
        // At 1100 pixels the 900-pixel labels fit, so the range drops to 0 and the bar hides. Both
        // checks retry while the resize is laid out.
        QTRY_COMPARE(sideways->maximum(), 0);
        QTRY_VERIFY(!sideways->isVisible());
    }

    void gradientFollowsDirectionAndColours_data()
    {
        QTest::addColumn<int>("direction");
        // The direction is stored as an int column and cast back in the test.
        QTest::addRow("vertical") << int(TCategoryPanels::gdVertical);
        QTest::addRow("horizontal") << int(TCategoryPanels::gdHorizontal);
    }

    void gradientFollowsDirectionAndColours()
    {
        QFETCH(int, direction);
        TFixture f;
        const QColor from(0xB9, 0xD2, 0xFF);
        const QColor to(0xD0, 0xEB, 0xFD);
        // SetOptions replaces the whole set of flags, so only the gradient fill is on here.
        f.list->SetOptions(TCategoryPanels::coGradientFill);
        f.list->SetCategoryColor(from);
        f.list->SetGradientColor(to);
        f.list->SetGradientDirection(TCategoryPanels::TGradientDirection(direction));
        TCategoryHeader *header = f.list->Category(2)->Header();
        const QImage image = header->grab().toImage();
        const QRect r = image.rect();
        const bool vertical = direction == TCategoryPanels::gdVertical;
        // Sampling happens at the middle of the start edge and the middle of the end edge along
        // the chosen direction. A vertical gradient runs top to bottom, a horizontal one left to
        // right.
        const QPoint start = vertical ? QPoint(r.width() / 2, 0) : QPoint(0, r.height() / 2);
        const QPoint end =
            vertical ? QPoint(r.width() / 2, r.bottom()) : QPoint(r.right(), r.height() / 2);
        // A sample matches when each channel is within 12 of the expected colour.
        auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
                   std::abs(a.blue() - b.blue()) <= 12;
        };
        QVERIFY(near(image.pixelColor(start), from));
        QVERIFY(near(image.pixelColor(end), to));

        // A category may have its own colour.
        f.list->Category(2)->SetColor(QColor(Qt::red));
        const QColor own = header->grab().toImage().pixelColor(start);
        QVERIFY2(near(own, QColor(Qt::red)), qPrintable(own.name()));
    }

    void plusMinusSign()
    {
        TFixture f;
        f.list->SetOptions(TCategoryPanels::coPlusMinus);
        const QColor bar(Qt::white);
        f.list->SetCategoryColor(bar);
        TCategoryHeader *header = f.list->Category(0)->Header();
        // One sample sits 3 pixels inside the sign's top edge on its middle column, where only a
        // plus draws. The other sits 3 pixels inside its left edge on its middle row, where both
        // signs draw.
        const QRect sign = header->SignRect();
        const QPoint verticalStroke(sign.left() + sign.width() / 2, sign.top() + 3);
        const QPoint horizontalStroke(sign.left() + 3, sign.top() + sign.height() / 2);
        // The bar is white, so a dark pixel (lightness below 128) can only come from the sign.
        auto dark = [](QColor c) { return c.lightness() < 128; };

        QImage expanded = header->grab().toImage();
        QVERIFY(dark(expanded.pixelColor(horizontalStroke)));
        QVERIFY(!dark(expanded.pixelColor(verticalStroke))); // minus

        f.list->Category(0)->SetCollapsed(true);
        QImage collapsed = header->grab().toImage();
        QVERIFY(dark(collapsed.pixelColor(horizontalStroke)));
        QVERIFY(dark(collapsed.pixelColor(verticalStroke))); // plus

        // Without the option there is no sign at all.
        f.list->SetOptions({});
        QVERIFY(!dark(header->grab().toImage().pixelColor(horizontalStroke)));
    }

    void boldCaptions()
    {
        TFixture f;
        f.list->SetOptions(TCategoryPanels::coShowCaptions);
        // The width hint for the same caption grows once bold captions are on, which shows the
        // font change reaches the header.
        const int normal = f.list->Category(0)->Header()->sizeHint().width();
        f.list->SetOptions(TCategoryPanels::coShowCaptions | TCategoryPanels::coBoldCaptions);
        const int bold = f.list->Category(0)->Header()->sizeHint().width();
        QVERIFY(bold > normal);
    }

    void deletedCategoryLeavesTheList()
    {
        TFixture f;
        // Deleting a category widget directly takes it out of the list. The remaining ones move
        // up, and the list's focus proxy moves to the new first header.
        delete f.list->Category(0);
        QCOMPARE(f.list->Count(), 2);
        QCOMPARE(f.list->Category(0)->Caption(), QStringLiteral("second"));
        QCOMPARE(f.list->focusProxy(), f.list->Category(0)->Header());
    }
};

QTEST_MAIN(TestCategoryPanels)
#include "tst_categorypanels.moc"
