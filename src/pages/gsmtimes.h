#pragma once

#include <array>

#include <QDateTime>
#include <QTimer>

#include "gsmpage.h"
#include "widgets/unreadedit.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimeEdit;

namespace korvan {

// The GSM module's clock and timers ("Время"): the clock as the module reports it (asked
// every second while the page is shown and the adapter online), setting it from the PC, the
// two engine-start timers (time and days) and the periodic warm-up (interval, next start).
// After each command the page is shown again, so the module's new state is asked. While the
// module cannot be asked (the link gone, access refused) the clock, the timers' states and
// their pickers and days show nothing and are disabled, and the clock poll stops; a picker
// shows nothing until the module's timer has been read.
class TGSMTimes : public TGsmPage
{
    Q_OBJECT

public:
    static constexpr int ClockPeriodMs = 1000;

    TGSMTimes(QWidget *owner, std::uint8_t deviceAddress);

    void Activate() override;
    void Deactivate() override;
    void ModuleAvailability(std::uint8_t address, bool available) override;

    // The time "Синхронизовать с временем компьютера" sends; the PC's clock unless replaced.
    std::function<QDateTime()> Now;

    void SetClock();
    // Timer 1 or 2 from its picker and days; 3: the warm-up interval.
    void SetTimer(int timer);
    void ClearTimer(int timer);
    // One tick of the clock poll.
    void AskClock();

    QTimer *ClockTimer() const { return clockTimer_; }
    QLabel *TimeLabel() const { return time_; }
    QLabel *DateLabel() const { return date_; }
    QLabel *StateLabel(int timer) const { return groups_.at(std::size_t(timer - 1)).State; }
    QLabel *NextStart() const { return nextStart_; }
    TUnreadEdit<QTimeEdit> *Picker(int timer) const
    {
        return groups_.at(std::size_t(timer - 1)).Picker;
    }
    QListWidget *Days(int timer) const { return groups_.at(std::size_t(timer - 1)).Days; }

protected:
    void VariantChanged(bool pager) override;

private:
    struct TGroup
    {
        TUnreadEdit<QTimeEdit> *Picker = nullptr;
        QListWidget *Days = nullptr;
        QLabel *State = nullptr;
        QPushButton *Set = nullptr;
        QPushButton *Clear = nullptr;
        // What the group's data item's enabling covers.
        QList<QWidget *> Enabled;
        bool Available = true;
        std::uint8_t Hour = 0;
    };

    QWidget *ClockBox();
    QWidget *TimerBox(int timer);
    void TimerLoad(int timer, std::uint8_t src, int index);
    void ApplyEnabled();
    // Nothing read is shown: the module's values are unknown.
    void ShowNothing();
    void ForgetGroup(TGroup &group);
    // Whether the data item's bytes came from the module since the memory's refresh.
    static bool Received(QObject *sender);

    QTimer *clockTimer_;
    QLabel *time_ = nullptr;
    QLabel *date_ = nullptr;
    QLabel *nextStart_ = nullptr;
    QList<QWidget *> clockWidgets_;
    bool clockAvailable_ = true;
    // The module can be asked (as the page host last told).
    bool moduleAvailable_ = false;
    std::array<std::uint8_t, 7> clock_{};
    std::array<TGroup, 3> groups_;
    std::uint8_t intervalHours_ = 0;
    QList<QWidget *> all_;
};

} // namespace korvan
