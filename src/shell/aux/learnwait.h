#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace korvan {

// The learning wait dialog ("Обучение событию"): an instruction line, a bold centred line
// naming what is being learned and "Отмена". A page sets the caption and the two lines,
// runs it modally (exec) and calls Finish when the module reports the end of learning.
//
// Finish(true) closes the running dialog with Accepted, Finish(false) with Rejected. A
// finish that arrives before the dialog is shown is kept: the next exec returns it at once
// instead of waiting for a report that has already come. Finish(false) before showing
// therefore only resets the result, which is how a page prepares a new run.
class TLearnWait : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *DefaultInstruction =
        "Нажмите кнопку штатного брелка автомобиля для события";

    explicit TLearnWait(QWidget *parent = nullptr);

    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    void SetTexts(const QString &instruction, const QString &item);
    QString Instruction() const;
    QString ItemText() const;
    void Finish(bool success);

    int exec() override;

    QPushButton *CancelButton() const { return cancel_; }
    QPushButton *OkButton() const { return ok_; }

private:
    QLabel *instruction_;
    QLabel *item_;
    QPushButton *ok_;
    QPushButton *cancel_;
    bool pendingSuccess_ = false;
};

} // namespace korvan
