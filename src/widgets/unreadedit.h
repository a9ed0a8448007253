#pragma once

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace korvan {

// A date or time picker (QDateEdit, QTimeEdit) that shows nothing until it is given a value
// read from a module: a picker always holds some date or time, and its initial one (today,
// midnight) was never the module's. `Forget` empties it again (the value is no longer known);
// `ShowDate`/`ShowTime` set a value read. A user who starts editing an enabled, editable
// picker without a value (a key, an arrow) gets the picker's own value to change.
template <class TEdit> class TUnreadEdit : public TEdit
{
public:
    explicit TUnreadEdit(QWidget *parent = nullptr) : TEdit(parent) { this->lineEdit()->clear(); }

    bool HasValue() const { return hasValue_; }

    void Forget()
    {
        hasValue_ = false;
        // Quietly: the picker would take an edited empty text back to its value.
        const QSignalBlocker quiet(this->lineEdit());
        this->lineEdit()->clear();
    }

    // A value read, shown (also when it is the one the picker held).
    void ShowDate(QDate date)
    {
        hasValue_ = true;
        this->setDate(date);
        Refresh();
    }
    void ShowTime(QTime time)
    {
        hasValue_ = true;
        this->setTime(time);
        Refresh();
    }

protected:
    QString textFromDateTime(const QDateTime &value) const override
    {
        return hasValue_ ? TEdit::textFromDateTime(value) : QString();
    }
    // The empty text of no value is no invalid input (which the editor would undo).
    QValidator::State validate(QString &input, int &pos) const override
    {
        if (!hasValue_ && input.isEmpty()) return QValidator::Intermediate;
        return TEdit::validate(input, pos);
    }
    void stepBy(int steps) override
    {
        TakeOver();
        TEdit::stepBy(steps);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Typing a character; the arrow keys step (stepBy).
        if (!event->text().isEmpty() && event->text().at(0).isPrint()) TakeOver();
        TEdit::keyPressEvent(event);
    }

private:
    void TakeOver()
    {
        if (hasValue_ || this->isReadOnly() || !this->isEnabled()) return;
        hasValue_ = true;
        Refresh();
    }
    void Refresh() { this->lineEdit()->setText(textFromDateTime(this->dateTime())); }

    bool hasValue_ = false;
};

} // namespace korvan
