/*
 * Checks that TProgramStyle, once installed in initTestCase, keeps the application's original
 * style as its base: it has the same name and the same standard palette, and a second Install
 * leaves the same style object in place. It draws its own frame pictures, namely the tool bar
 * extension arrows and the close and float buttons. Each must have ink at 16×16 in normal and
 * disabled modes and must come back with the same cache key when asked for again. A shown
 * QMainWindow then checks, by cache key, that the dock's close and float buttons and a tool bar
 * extension button carry those icons. baseName_ is recorded before Install so that later tests
 * compare against the style that was there first.
 */
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "widgets/programstyle.h"

using namespace korvan;

class TestProgramStyle : public QObject
{
    Q_OBJECT

private:
    // Whether a picture has ink in it: some pixels neither transparent nor all alike.
    static int InkedPixels(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
    {
        // Rendered at a fixed 16×16, so the count has a ceiling of 256; a pixel counts as inked
        // when its alpha is above 128, whatever its colour.
        const QImage image = icon.pixmap(QSize(16, 16), mode).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) ++inked;
        return inked;
    }

private slots:
    void initTestCase()
    {
        // Must be read before Install, which replaces QApplication::style().
        baseName_ = QApplication::style()->name();
        TProgramStyle::Install();
    }

    // The application's style stays what it was; only the frame's pictures are its own.
    void keepsTheApplicationsStyle()
    {
        auto *style = qobject_cast<TProgramStyle *>(QApplication::style());
        QVERIFY(style);
        // Installed again, it stays as it is.
        TProgramStyle::Install();
        QCOMPARE(QApplication::style(), style);
        QCOMPARE(style->baseStyle()->name(), baseName_);
        QCOMPARE(style->standardPalette(), style->baseStyle()->standardPalette());
        const QIcon warning = style->standardIcon(QStyle::SP_MessageBoxWarning);
        QVERIFY(!warning.isNull());
        QVERIFY(InkedPixels(warning) > 0);
    }

    void framePicturesDrawn_data()
    {
        QTest::addColumn<int>("picture");
        QTest::newRow("tool bar extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
        QTest::newRow("dock close") << int(QStyle::SP_DockWidgetCloseButton);
        QTest::newRow("float") << int(QStyle::SP_TitleBarNormalButton);
    }

    // Each picture is drawn, legible when disabled, and the one the frame's buttons use.
    void framePicturesDrawn()
    {
        QFETCH(int, picture);
        const auto which = QStyle::StandardPixmap(picture);
        const QIcon icon = QApplication::style()->standardIcon(which);
        QVERIFY(!icon.isNull());
        const int inked = InkedPixels(icon);
        // At least 8 inked pixels rules out an empty picture, and fewer than 128 (half of 16×16)
        // rules out a solid block; the actual count is printed on failure.
        QVERIFY2(inked >= 8 && inked < 16 * 16 / 2, qPrintable(QString::number(inked)));
        QVERIFY(InkedPixels(icon, QIcon::Disabled) >= 8);
        // Asked again, the same picture (made once).
        QCOMPARE(QApplication::style()->standardIcon(which).cacheKey(), icon.cacheKey());
    }

    // The main window's frame takes them: the dock's buttons and the bars' extensions.
    void windowFrameUsesThem()
    {
        QMainWindow window;
        auto *dock = new QDockWidget(QStringLiteral("dock"), &window);
        dock->setWidget(new QWidget);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.menuBar()->addMenu(QStringLiteral("menu"));
        window.addToolBar(QStringLiteral("tools"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStyle *style = QApplication::style();
        const auto key = [style](QStyle::StandardPixmap which) {
            return style->standardIcon(which).cacheKey();
        };
        // Found by the object names QDockWidget gives its title buttons; the close button may show
        // either the title-bar or the dock close picture, so both keys are accepted below.
        auto *close = dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"));
        auto *floating =
            dock->findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_floatbutton"));
        QVERIFY(close && floating);
        QVERIFY(close->icon().cacheKey() == key(QStyle::SP_TitleBarCloseButton) ||
                close->icon().cacheKey() == key(QStyle::SP_DockWidgetCloseButton));
        QCOMPARE(floating->icon().cacheKey(), key(QStyle::SP_TitleBarNormalButton));
        // Any tool button in the window may be the bar's extension; only the horizontal picture is
        // looked for, since addToolBar puts the bar in the top area.
        const QList<QToolButton *> buttons = window.findChildren<QToolButton *>();
        const bool extension = std::any_of(buttons.begin(), buttons.end(), [&](QToolButton *b) {
            return b->icon().cacheKey() == key(QStyle::SP_ToolBarHorizontalExtensionButton);
        });
        QVERIFY(extension);
    }

private:
    QString baseName_;
};

QTEST_MAIN(TestProgramStyle)
#include "tst_programstyle.moc"
