// Every page and window of the program has a help topic of its own, listed in the contents and
// opened by F1 where the user is; every page has its place in the modules window.

#include <QAbstractItemView>
#include <QDir>
#include <QDockWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

#include "common/timescale.h"
#include "modalanswer.h"
#include "pages/pageset.h"
#include "shell/aux/actionbutton.h"
#include "shell/aux/elementsform.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pageregistry.h"
#include "shell/main/helpwindow.h"
#include "shell/main/mainwindow.h"
#include "sim/simbackend.h"
#include "widgets/categorypanel.h"
#include "widgets/categorypanels.h"
#include "windowtestenv.h"

using namespace korvan;
using korvan::test::Scaled;
using korvan::test::TModalAnswer;

namespace {

QString ReadTopic(const QString &topic)
{
    QFile file(THelpWindow::TopicPath(topic));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The topics a page links to ("MainTimes.html" -> "MainTimes").
QStringList Links(const QString &html)
{
    QStringList topics;
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\\.html\""));
    for (auto it = link.globalMatch(html); it.hasNext();)
        topics << it.next().captured(1);
    return topics;
}

} // namespace

class TstPageHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageHasItsTopic_data();
    void everyPageHasItsTopic();
    void contentsLinksResolve();
    void f1InWindows_data();
    void f1InWindows();
    void transceiverInTheModulesWindow();

private:
    // Shows the page through its action and gives the window the focus back.
    bool ShowPage(const QString &name);
    bool Activate();
    TElementsForm *Elements() const
    {
        return qobject_cast<TElementsForm *>(w_->DockForm(TDockForm::Elements));
    }

    test::TWindowTestEnv env_;
    std::unique_ptr<TMainWindow> w_;
};

void TstPageHelp::initTestCase()
{
    sim::RegisterSimBackend();
    QVERIFY(env_.Reset());
    w_ = test::TWindowTestEnv::Open();
    QVERIFY(Activate());
}

void TstPageHelp::cleanupTestCase()
{
    w_.reset();
    env_.Drop();
}

bool TstPageHelp::Activate()
{
    if (w_->HelpWindow()) w_->HelpWindow()->close();
    w_->activateWindow();
    return QTest::qWaitFor([this] { return QApplication::activeWindow() == w_.get(); },
                           Scaled(5000));
}

bool TstPageHelp::ShowPage(const QString &name)
{
    QAction *action = w_->Action(QLatin1Char('a') + name);
    if (!action) return false;
    // Whatever a page asks while it is shown is declined.
    TModalAnswer decline(TModalAnswer::Click(QMessageBox::No));
    action->trigger();
    return w_->CurrentPage() && w_->CurrentPage()->objectName() == name && Activate();
}

// Every page the program registers: its topic exists and is in the contents, F1 on the shown
// page opens it, and the modules window selects that page's button and no other.
void TstPageHelp::everyPageHasItsTopic_data()
{
    QTest::addColumn<QString>("page");
    TPageRegistry registry;
    RegisterPages(registry);
    const auto entries = registry.Entries();
    QCOMPARE(entries.size(), TPageRegistry::Catalogue().size());
    for (const TPageRegistry::TEntry &entry : entries)
        QTest::newRow(qPrintable(entry.ComponentName)) << entry.ComponentName;
}

void TstPageHelp::everyPageHasItsTopic()
{
    QFETCH(QString, page);
    QVERIFY(THelpWindow::HasTopic(page));
    QVERIFY(Links(ReadTopic(QStringLiteral("index"))).contains(page));

    QVERIFY(ShowPage(page));
    QTest::keyClick(w_.get(), Qt::Key_F1);
    QTRY_VERIFY(w_->HelpWindow() && w_->HelpWindow()->isVisible());
    QCOMPARE(w_->HelpWindow()->CurrentTopic(), page);
    QVERIFY(!w_->HelpWindow()->Browser()->toPlainText().trimmed().isEmpty());

    TElementsForm *elements = Elements();
    QVERIFY(elements);
    QVERIFY(elements->SelectedButton());
    QCOMPARE(elements->SelectedButton()->Action(), w_->Action(QLatin1Char('a') + page));
    int selected = 0;
    for (const TActionButton *button : elements->Buttons())
        selected += button->Selected();
    QCOMPARE(selected, 1);
    QVERIFY(Activate());
}

// The contents link every topic there is, and every link of every topic leads to one.
void TstPageHelp::contentsLinksResolve()
{
    const QStringList contents = Links(ReadTopic(QStringLiteral("index")));
    QVERIFY(!contents.isEmpty());
    const QStringList files =
        QDir(QStringLiteral(":/korvan/help")).entryList({QStringLiteral("*.html")});
    QVERIFY(files.size() > 30);
    for (const QString &file : files) {
        const QString topic = QFileInfo(file).completeBaseName();
        if (topic != QLatin1String("index"))
            QVERIFY2(contents.contains(topic),
                     qPrintable(topic + QStringLiteral(" is not in the contents")));
        for (const QString &link : Links(ReadTopic(topic)))
            QVERIFY2(THelpWindow::HasTopic(link),
                     qPrintable(topic + QStringLiteral(" -> ") + link));
    }
}

// F1 in the windows beside the pages opens each one's own topic.
void TstPageHelp::f1InWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading");
    QTest::newRow("tachometer") << "MainGraph"
                                << "MainGraph" << QString::fromUtf16(u"Данные тахометра");
    QTest::newRow("log") << "LogForm"
                         << "log" << QString::fromUtf16(u"Окно «Журнал»");
    QTest::newRow("modules") << "ElementsForm"
                             << "modules" << QString::fromUtf16(u"Окно «Модули»");
}

void TstPageHelp::f1InWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    QVERIFY(Activate());
    if (window == QLatin1String("MainGraph")) {
        // A modal window of the remote-start page.
        QVERIFY(ShowPage(QStringLiteral("MainRStart")));
        QString shown;
        QString text;
        // The help belongs to the window while it is open, and goes with it.
        TModalAnswer answer([&](QWidget *modal) {
            QWidget *focus = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(focus, Qt::Key_F1);
            if (THelpWindow *help = w_->HelpWindow()) {
                shown = help->CurrentTopic();
                text = help->Browser()->toPlainText();
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
        });
        auto *button = w_->CurrentPage()->findChild<QPushButton *>(QStringLiteral("ShowTaho"));
        QVERIFY(button);
        button->click();
        QCOMPARE(answer.Texts.value(0), QString::fromUtf16(u"Данные тахометра"));
        QCOMPARE(shown, topic);
        QVERIFY(text.contains(heading));
    } else {
        // A docked window holding the focus.
        QDockWidget *dock = w_->findChild<QDockWidget *>(window);
        QVERIFY(dock);
        dock->show();
        QWidget *focus = nullptr;
        for (QWidget *child : dock->findChildren<QWidget *>())
            if (child->isVisible() && child->focusPolicy() != Qt::NoFocus && !focus) focus = child;
        QVERIFY(focus);
        focus->setFocus();
        // (The window may hand the focus on to a child of its own.)
        QTRY_VERIFY(QApplication::focusWidget() && dock->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QTRY_VERIFY(w_->HelpWindow() && w_->HelpWindow()->isVisible());
        QCOMPARE(w_->HelpWindow()->CurrentTopic(), topic);
        QVERIFY(w_->HelpWindow()->Browser()->toPlainText().contains(heading));
    }
    QVERIFY(Activate());
}

// The transceiver has its category and page button like every other module: enabled as its
// action is, selected when the page is shown from the menu or by its shortcut.
void TstPageHelp::transceiverInTheModulesWindow()
{
    TElementsForm *elements = Elements();
    QVERIFY(elements);
    QAction *action = w_->Action(QStringLiteral("aTSProperties"));
    QVERIFY(action);
    TActionButton *button = elements->ButtonOf(action);
    QVERIFY(button);
    TCategoryPanel *category = elements->Selector()->CategoryOf(button);
    QVERIFY(category);
    QCOMPARE(category->Caption(), QString::fromUtf16(u"Трансивер"));
    QCOMPARE(button->text(), action->text());
    QTRY_COMPARE(button->isEnabled(), action->isEnabled());

    // Another page first, then the transceiver's from the menu "Данные → Показать".
    QVERIFY(ShowPage(QStringLiteral("MainOptions")));
    QVERIFY(elements->SelectedButton() != button);
    QMenu *menu = nullptr;
    for (QMenu *m : w_->findChildren<QMenu *>())
        if (m->actions().contains(action)) menu = m;
    QVERIFY(menu);
    QCOMPARE(menu->title(), QString::fromUtf16(u"Трансивер"));
    action->trigger();
    QCOMPARE(w_->CurrentPage()->objectName(), QStringLiteral("TSProperties"));
    QCOMPARE(elements->SelectedButton(), button);
    QVERIFY(!category->Collapsed());
    for (const TActionButton *other : elements->Buttons())
        QVERIFY(other == button || !other->Selected());

    // And by its shortcut, after another page.
    QVERIFY(ShowPage(QStringLiteral("GSMOptions")));
    QVERIFY(!button->Selected());
    QTest::keyClick(w_.get(), Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(w_->CurrentPage()->objectName(), QStringLiteral("TSProperties"));
    QVERIFY(button->Selected());
}

QTEST_MAIN(TstPageHelp)
#include "tst_pagehelp.moc"
