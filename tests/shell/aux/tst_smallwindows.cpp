/*
 * Qt Test cases for three small windows. They cover the progress dialog's text, bar range,
 * clamping, fixed size and centring, and the learning-wait dialog's texts and how Finish ends a
 * running exec or, called earlier, decides the next one. They also cover the about window's
 * version text and its closing on a click. Cases that need a running modal dialog act through a
 * zero-delay single-shot timer, which fires only once exec has entered its event loop with the
 * dialog shown.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "shell/aux/aboutform.h"
#include "shell/aux/learnwait.h"
#include "shell/aux/progress.h"

using namespace korvan;

class TstSmallWindows : public QObject
{
    Q_OBJECT

private slots:
    void progressTextAndBar()
    {
        TProgress progress;
        QCOMPARE(progress.windowTitle(), QStringLiteral("Подождите, пожалуйста..."));
        QVERIFY(progress.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!progress.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        progress.SetText(QStringLiteral("Обработка: Главный модуль : Память настроек"));
        QCOMPARE(progress.Text(), QStringLiteral("Обработка: Главный модуль : Память настроек"));
        // SetProgress takes the maximum and then the position; a position above the maximum clamps
        // to it (250 gives 100) and a negative one gives 0.
        progress.SetProgress(1024, 512);
        QCOMPARE(progress.Maximum(), 1024);
        QCOMPARE(progress.Position(), 512);
        progress.SetProgress(100, 250);
        QCOMPARE(progress.Position(), 100);
        progress.SetProgress(100, -3);
        QCOMPARE(progress.Position(), 0);
        progress.SetProgress(100, 40);
        // Reset zeroes the position but keeps the maximum of 100.
        progress.Reset();
        QCOMPARE(progress.Position(), 0);
        QCOMPARE(progress.Maximum(), 100);
    }

    void progressLongTextKeepsTheWindowSize()
    {
        TProgress progress;
        const QSize size = progress.size();
        // A 300-character name is shortened in the label, while Text() still returns it whole and
        // the window keeps its size.
        const QString name = QString(300, QLatin1Char('x'));
        progress.SetText(name);
        QCOMPARE(progress.Text(), name);
        QCOMPARE(progress.size(), size);
        QVERIFY(progress.findChild<QLabel *>(QStringLiteral("lbText"))->text().size() <
                name.size());
    }

    void progressCentredOnItsWindow()
    {
        QWidget main;
        main.setGeometry(100, 80, 800, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TProgress progress(&main);
        progress.ShowCentered();
        QVERIFY(progress.isVisible());
        const QPoint offset = progress.frameGeometry().center() - main.frameGeometry().center();
        // Up to 4 pixels in total are allowed between the two centres for rounding.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void learnWaitTexts()
    {
        TLearnWait wait;
        QCOMPARE(wait.windowTitle(), QStringLiteral("Обучение событию"));
        QCOMPARE(wait.Instruction(),
                 QStringLiteral("Нажмите кнопку штатного брелка автомобиля для события"));
        QVERIFY(wait.OkButton()->isHidden());
        QCOMPARE(wait.CancelButton()->text(), QStringLiteral("Отмена"));
        wait.SetCaption(QStringLiteral("Обучение кода"));
        wait.SetTexts(QStringLiteral("Наберите код"), QStringLiteral("Код №2"));
        QCOMPARE(wait.windowTitle(), QStringLiteral("Обучение кода"));
        QCOMPARE(wait.Instruction(), QStringLiteral("Наберите код"));
        QCOMPARE(wait.ItemText(), QStringLiteral("Код №2"));
        QVERIFY(wait.findChild<QLabel *>(QStringLiteral("lbItem"))->font().bold());
    }

    void learnWaitFinish_data()
    {
        QTest::addColumn<bool>("success");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }

    void learnWaitFinish()
    {
        QFETCH(bool, success);
        TLearnWait wait;
        bool shown = false;
        // The timer fires inside exec's event loop, so the lambda sees the dialog shown and then
        // ends it; exec returns Accepted or Rejected according to the argument.
        QTimer::singleShot(0, &wait, [&] {
            shown = wait.isVisible();
            wait.Finish(success);
        });
        QCOMPARE(wait.exec(), success ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QVERIFY(shown);
        QVERIFY(!wait.isVisible());
    }

    void learnWaitCancel()
    {
        TLearnWait wait;
        QTimer::singleShot(0, &wait,
                           [&] { QTest::mouseClick(wait.CancelButton(), Qt::LeftButton); });
        QCOMPARE(wait.exec(), int(QDialog::Rejected));
    }

    void learnWaitReportBeforeShowing()
    {
        // The module may report the end of learning before the dialog runs.
        TLearnWait wait;
        // Finish before exec stores the outcome, and exec returns it at once.
        wait.Finish(true);
        QCOMPARE(wait.exec(), int(QDialog::Accepted));

        // Once used, the report is gone: the next run waits for its own.
        bool shown = false;
        // The first exec used up the stored outcome, so this run must stay shown until the timer's
        // Finish(false).
        QTimer::singleShot(0, &wait, [&] {
            shown = wait.isVisible();
            wait.Finish(false);
        });
        QCOMPARE(wait.exec(), int(QDialog::Rejected));
        QVERIFY(shown);
    }

    void learnWaitResetBeforeShowing()
    {
        TLearnWait wait;
        wait.Finish(true);
        wait.Finish(false); // a page prepares a new run
        // The later Finish(false) replaces the stored success; result reads Rejected, yet the next
        // exec still waits until the timer's Finish(true).
        QCOMPARE(wait.result(), int(QDialog::Rejected));
        bool shown = false;
        QTimer::singleShot(0, &wait, [&] {
            shown = wait.isVisible();
            wait.Finish(true);
        });
        QCOMPARE(wait.exec(), int(QDialog::Accepted));
        QVERIFY(shown);
    }

    void aboutShowsTheVersion()
    {
        TAboutForm about;
        // Major and minor of the program's version 3.0.0 (project() in CMakeLists.txt); a new
        // version changes this line with it.
        QCOMPARE(TAboutForm::VersionText(), QStringLiteral("3.0"));
        QCOMPARE(about.VersionLabel()->text(), QStringLiteral("3.0"));
        QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    }

    void aboutClosesOnClick()
    {
        TAboutForm splash;
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // The window is painted before the click at (20, 20), which must close it.
        splash.RepaintNow();
        QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!splash.isVisible());

        // A click on the version label is a click on the picture.
        TAboutForm modal;
        bool closedByClick = false;
        QTimer::singleShot(0, &modal, [&] {
            QTest::mouseClick(modal.VersionLabel(), Qt::LeftButton);
            closedByClick = !modal.isVisible();
            // If the click did not close the dialog, reject ends exec so the Accepted comparison
            // fails instead of the test hanging.
            if (!closedByClick) modal.reject();
        });
        QCOMPARE(modal.exec(), int(QDialog::Accepted));
        QVERIFY(closedByClick);
    }
};

QTEST_MAIN(TstSmallWindows)
#include "tst_smallwindows.moc"
