#pragma once

#include <cstdint>
#include <functional>

#include <QDateTime>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"
#include "widgets/unreadedit.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace korvan {

// The main unit's diagnostics: its stored alarm, overload, disabled-sensor and start records
// as event texts, the owner's text, the production and installation dates, and two hidden
// buttons that set and ask the module's clock. The dates show nothing until read (from the
// module or a file).
class TMainDiag : public TKVFrame
{
    Q_OBJECT

public:
    TMainDiag(QWidget *owner, std::uint8_t deviceAddress);

    // The time "Установить время" sends; the PC's clock unless replaced.
    std::function<QDateTime()> Now;
    // Asks the user a yes/no question; a message box unless replaced.
    std::function<bool(const QString &text)> OnConfirm;

    // "Установить время": sends the PC's date and time (command 116), after a warning when the
    // module cannot hold the year.
    void SetClock();
    // "Узнать время": asks for the module's time (command 116 with the request flag); the
    // answer is shown by the bus monitor.
    void AskClock();

private:
    void ProductionLoad(std::uint8_t src, int index);
    void InstallationLoad(std::uint8_t src, int index);

    TPageHandlers handlers_;
    QLabel *production_;
    TUnreadEdit<QDateEdit> *installation_;
    QPushButton *setClock_;
    QPushButton *askClock_;
    std::uint8_t productionDay_ = 0;
    std::uint8_t installationDay_ = 0;
};

} // namespace korvan
