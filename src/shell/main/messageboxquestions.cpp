/*
 * Shows the device list's questions and notices as message boxes titled with the application's
 * display name. Their parent is owner_, or no parent once that widget is gone, since owner_ is a
 * QPointer. Every text passes through BoxText first.
 */
#include "messageboxquestions.h"

#include <QApplication>
#include <QMessageBox>

namespace korvan {

namespace {

// Texts carry CR LF line breaks; a message box wants plain line feeds.
QString BoxText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return result;
}

} // namespace

TQuestionAnswer TMessageBoxQuestions::Ask(const QString &text)
{
    const auto answer = QMessageBox::question(
        owner_, QApplication::applicationDisplayName(), BoxText(text),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Cancel, and any other result the box can return, maps to TQuestionAnswer::Cancel.
    if (answer == QMessageBox::Yes) return TQuestionAnswer::Yes;
    if (answer == QMessageBox::No) return TQuestionAnswer::No;
    return TQuestionAnswer::Cancel;
}

void TMessageBoxQuestions::Inform(const QString &text)
{
    QMessageBox::information(owner_, QApplication::applicationDisplayName(), BoxText(text));
}

bool TMessageBoxQuestions::Confirm(QWidget *owner, const QString &text)
{
    // The box still offers Cancel; No and Cancel both return false.
    return QMessageBox::question(owner, QApplication::applicationDisplayName(), BoxText(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

} // namespace korvan
