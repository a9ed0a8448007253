/*
 * A help window that shows HTML pages built into the program's resources under ":/korvan/help/",
 * with back, forward and contents buttons wired to a QTextBrowser. Static helpers map a dialog's
 * object name to a topic, build a topic's resource path and check that its page exists. ShowTopic
 * falls back to the contents page "index" for a topic that has no page. The resources are
 * registered before the first window is built and before the first HasTopic lookup.
 */
#include "helpwindow.h"

#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The pages live in this static library's resources, which are registered on first use.
static void InitHelpResources()
{
    // The static initialiser runs the registration once per process, however many windows or
    // HasTopic calls there are; resources of a static library are only registered through
    // Q_INIT_RESOURCE.
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    (void)done;
}

namespace korvan {

namespace {

const QString kContents = QStringLiteral("index");

} // namespace

THelpWindow::THelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this))
{
    InitHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QString::fromUtf16(u"Korvan — справка"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(QString::fromUtf16(u"Назад"), this);
    auto *forward = new QPushButton(QString::fromUtf16(u"Вперед"), this);
    auto *contents = new QPushButton(QString::fromUtf16(u"Содержание"), this);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    // Links stay inside this browser and are not handed to the system's browser.
    browser_->setOpenExternalLinks(false);
    // Both buttons start disabled, and the backwardAvailable and forwardAvailable signals enable
    // them as the browser's history grows.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(kContents); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    resize(640, 520);
}

QString THelpWindow::TopicPath(const QString &topic)
{
    return QStringLiteral(":/korvan/help/") + topic + QStringLiteral(".html");
}

// The lookup is exact and case-sensitive, and any unlisted name gives "index": "CompareForm" gives
// "compare", while "compareform" gives "index".
QString THelpWindow::DialogTopic(const QString &dialogName)
{
    static const std::pair<const char *, const char *> Topics[] = {
        {"FuncForm", "settings"},     {"SelectDevice", "files"},   {"TestForm", "commands"},
        {"HistoryDialog", "history"}, {"UploadForm", "firmware"},  {"UpdaterForm", "mainwindow"},
        {"ProgOuts", "ProgOuts"},     {"MainGraph", "MainGraph"},  {"CompareForm", "compare"},
        {"LogForm", "log"},           {"ElementsForm", "modules"}, {"IndicatorForm", "indicator"},
        {"LearnWait", "learning"},
    };
    for (const auto &[dialog, topic] : Topics)
        if (dialogName == QLatin1String(dialog)) return QLatin1String(topic);
    return QStringLiteral("index");
}

bool THelpWindow::HasTopic(const QString &topic)
{
    InitHelpResources();
    // An empty topic is false without a resource lookup; otherwise the topic exists only if its
    // page is among the registered resources.
    return !topic.isEmpty() && QFile::exists(TopicPath(topic));
}

void THelpWindow::ShowTopic(const QString &topic)
{
    const QString shown = HasTopic(topic) ? topic : kContents;
    // The prefix "qrc" plus the resource path gives a URL such as "qrc:/korvan/help/log.html",
    // which the browser loads from the resources.
    browser_->setSource(QUrl(QStringLiteral("qrc") + TopicPath(shown)));
}

QString THelpWindow::CurrentTopic() const
{
    // Undoes TopicPath: for the source "qrc:/korvan/help/compare.html" the path's base name is
    // "compare".
    return QFileInfo(browser_->source().path()).completeBaseName();
}

} // namespace korvan
