#pragma once

#include <QString>

class QWidget;

namespace korvan {

// The question asked before the main unit is restarted: it leaves programming, so the user
// has to enter it again. Asked by the main window's restart and by the pages that restart
// the unit after a write.
QString SystemRestartText();
QString SystemRestartCaptionText();
// Asks with OK and Cancel; true for OK. A note, when given, is shown under the question.
bool AskSystemRestart(QWidget *parent, const QString &note = {});

} // namespace korvan
