#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace korvan::test {

// Answers the modal dialogs the code under test opens: each one that becomes the active
// modal widget is handed to the handler once (which closes it somehow). Counts them.
class TModalAnswer : public QObject
{
public:
    using THandler = std::function<void(QWidget *)>;

    explicit TModalAnswer(THandler handler) : handler_(std::move(handler))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last_) return;
            last_ = modal;
            ++Seen;
            Texts.append(Describe(modal));
            handler_(modal);
        });
        timer_.start(5);
    }

    // Clicks a standard button of a message box; other dialogs are rejected.
    static THandler Click(QMessageBox::StandardButton button)
    {
        return [button](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (QAbstractButton *b = box->button(button)) {
                    b->click();
                    return;
                }
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
        };
    }

    static QString Describe(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) return box->text();
        return modal->windowTitle();
    }

    int Seen = 0;
    QStringList Texts;

private:
    THandler handler_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

} // namespace korvan::test
