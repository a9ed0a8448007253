#pragma once

#include <QWidget>

class QTextBrowser;

namespace korvan {

// The program's help: pages of its own in the resources (":/korvan/help/<topic>.html"),
// shown in a small browser with back, forward and contents.
class THelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWindow(QWidget *parent = nullptr);

    // Shows the topic's page, or the contents when there is none for it.
    void ShowTopic(const QString &topic);
    static bool HasTopic(const QString &topic);
    // The topic of a dialog or tool window, by its object name ("index" for one without).
    static QString DialogTopic(const QString &dialogName);
    static QString TopicPath(const QString &topic);
    QString CurrentTopic() const;
    QTextBrowser *Browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};

} // namespace korvan
