/*
 * Builds the warning shown before the main unit restarts and asks it as a modal box with OK and
 * Cancel. The two text functions supply the box's caption and question.
 */
#include "systemrestart.h"

#include <QMessageBox>

namespace korvan {

QString SystemRestartText()
{
    return QString::fromUtf16(u"Понадобится повторный вход в программирование!!!");
}

QString SystemRestartCaptionText()
{
    return QString::fromUtf16(u"Внимание, перезагрузка системы!!!");
}

bool AskSystemRestart(QWidget *parent, const QString &note)
{
    QMessageBox box(QMessageBox::Warning, SystemRestartCaptionText(), SystemRestartText(),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("RestartQuestion"));
    if (!note.isEmpty()) box.setInformativeText(note);
    // exec blocks until the box closes. Any close other than OK, including Escape, returns Cancel
    // and so gives false.
    return box.exec() == QMessageBox::Ok;
}

} // namespace korvan
