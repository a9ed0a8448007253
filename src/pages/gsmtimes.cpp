/*
 * Shows the module's clock and its three timers and sends commands to set them. The two weekly
 * timers each have a time and a day set; the third is a warm-up with an interval and a next start.
 * Load handlers fill the labels byte by byte, do nothing while the module is unavailable, and
 * clear the display when an item was not received from the module. Enable handlers record
 * per-group availability, and ApplyEnabled combines it with the variant. The buttons send commands
 * 44 or 64 to 66, then poll for the new state and emit ShowAgain. A QTimer polls the clock while
 * the page is active and the module available.
 */
#include "gsmtimes.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>

#include "bound/controls/boundevents.h"
#include "bound/controls/kvdata.h"
#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

namespace {

constexpr std::uint8_t CmdClock = 44;
// Timer t uses command 64 + t − 1, giving 64, 65 and 66.
constexpr std::uint8_t CmdTimer1 = 64; // 65 the second timer, 66 the warm-up

QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TGSMTimes::TGSMTimes(QWidget *owner, std::uint8_t deviceAddress)
    : TGsmPage(owner, deviceAddress), clockTimer_(new QTimer(this))
{
    // The clock source can be replaced; SetClock reads the time only through Now.
    Now = [] { return QDateTime::currentDateTime(); };
    clockTimer_->setObjectName(QStringLiteral("tmTime"));
    clockTimer_->setInterval(ClockPeriodMs);
    connect(clockTimer_, &QTimer::timeout, this, &TGSMTimes::AskClock);

    // The boxes get the object names that the builder lookups below use to fill all_.
    ClockBox();
    for (int timer = 1; timer <= 3; ++timer)
        TimerBox(timer);

    // What the module has not sent since its message memory was refreshed shows nothing: the
    // refresh's zeroes are no clock and no timer.
    handlers_.Add<TLoadDataEvent>("kvdCurTimeLoad", [this](QObject *sender, std::uint8_t src,
                                                           int i) {
        if (!moduleAvailable_) return;
        clock_[static_cast<std::size_t>(i)] = src;
        // The seven clock bytes are collected first, and the labels are redrawn only when byte 6
        // arrives. Receipt is checked at that point.
        if (i != 6) return;
        if (!Received(sender)) {
            time_->clear();
            date_->clear();
            return;
        }
        time_->setText(gsm::ClockTimeText(clock_[0], clock_[1], clock_[2]));
        date_->setText(gsm::ClockDateText(clock_[5], clock_[4], clock_[3], clock_[6]));
    });
    handlers_.Add<TOnSetEnableEvent>("kvdCurTimeSetEnableEvent", [this](QObject *, bool on) {
        // Availability needs both the item's enabling and the module being available.
        clockAvailable_ = on && moduleAvailable_;
        ApplyEnabled();
    });
    for (int timer = 1; timer <= 2; ++timer) {
        const std::string name = "kvdRSTimer" + std::to_string(timer);
        handlers_.Add<TLoadDataEvent>(
            name + "Load",
            [this, timer](QObject *sender, std::uint8_t src, int i) {
                if (!moduleAvailable_) return;
                if (Received(sender))
                    TimerLoad(timer, src, i);
                else
                    ForgetGroup(groups_[std::size_t(timer - 1)]);
            });
        handlers_.Add<TOnSetEnableEvent>(
            name + "SetEnableEvent", [this, timer](QObject *, bool on) {
                groups_[std::size_t(timer - 1)].Available = on && moduleAvailable_;
                ApplyEnabled();
            });
    }
    // Address 41: state and the next start.
    handlers_.Add<TLoadDataEvent>("kvdNextStartLoad", [this](QObject *sender, std::uint8_t src,
                                                             int i) {
        if (!moduleAvailable_) return;
        TGroup &g = groups_[2];
        if (!Received(sender)) {
            g.State->clear();
            nextStart_->clear();
            return;
        }
        if (i == 0) g.State->setText(gsm::TimerStateText(src));
        if (i == 1) g.Hour = src;
        // Byte 1 is held as the hour until byte 2, the minute, arrives.
        if (i == 2) nextStart_->setText(gsm::HourMinuteText(g.Hour, src));
    });
    // Address 45: the interval.
    handlers_.Add<TLoadDataEvent>("kvdIntervalLoad", [this](QObject *sender, std::uint8_t src,
                                                            int i) {
        if (!moduleAvailable_) return;
        if (!Received(sender)) {
            groups_[2].Picker->Forget();
            return;
        }
        // Byte 0 of the interval item is not shown. The hours are held until the minutes arrive.
        if (i == 1) intervalHours_ = src;
        if (i == 2) groups_[2].Picker->ShowTime(QTime(intervalHours_ % 24, src % 60));
    });
    handlers_.Add<TOnSetEnableEvent>("kvdTimer3SetEnableEvent", [this](QObject *, bool on) {
        groups_[2].Available = on && moduleAvailable_;
        ApplyEnabled();
    });

    TPageBuilder builder(*this, handlers_);
    builder.Build(GSMTimesTable());
    for (const char *name : {"ClockBox", "Timer1Box", "Timer2Box", "Timer3Box"})
        all_ << qobject_cast<QWidget *>(builder.Component(name));
    all_ << qobject_cast<QWidget *>(builder.Component("KVCheckBox1"));
    // The page starts empty until the module sends data.
    ShowNothing();
}

QWidget *TGSMTimes::ClockBox()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("ClockBox"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *timeCaption = new QLabel(U(u"Время:"), box);
    auto *dateCaption = new QLabel(U(u"Дата:"), box);
    time_ = new QLabel(box);
    time_->setObjectName(QStringLiteral("LTime"));
    date_ = new QLabel(box);
    date_->setObjectName(QStringLiteral("LDate"));
    auto *set = new QPushButton(U(u"Синхронизовать с временем компьютера"), box);
    set->setObjectName(QStringLiteral("bSetTime"));
    connect(set, &QPushButton::clicked, this, &TGSMTimes::SetClock);
    grid->addWidget(timeCaption, 0, 0);
    grid->addWidget(time_, 0, 1);
    grid->addWidget(dateCaption, 1, 0);
    grid->addWidget(date_, 1, 1);
    grid->addWidget(set, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The sync button is not in this list, so it is only disabled through the box when the page is
    // in the pager variant.
    clockWidgets_ = {timeCaption, dateCaption, time_, date_};
    return box;
}

QWidget *TGSMTimes::TimerBox(int timer)
{
    TGroup &g = groups_[std::size_t(timer - 1)];
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("Timer%1Box").arg(timer));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    g.Picker = new TUnreadEdit<QTimeEdit>(box);
    g.Picker->setObjectName(QStringLiteral("dtTimer%1").arg(timer));
    g.Picker->setDisplayFormat(QStringLiteral("HH:mm"));
    g.State = new QLabel(box);
    g.State->setObjectName(QStringLiteral("LTimer%1").arg(timer));
    g.Set = new QPushButton(U(u"Установить"), box);
    g.Set->setObjectName(QStringLiteral("bSetTimer%1").arg(timer));
    g.Clear = new QPushButton(U(u"Отменить"), box);
    g.Clear->setObjectName(QStringLiteral("bClearTimer%1").arg(timer));
    connect(g.Set, &QPushButton::clicked, this, [this, timer] { SetTimer(timer); });
    connect(g.Clear, &QPushButton::clicked, this, [this, timer] { ClearTimer(timer); });
    auto *stateCaption = new QLabel(U(u"Состояние:"), box);
    if (timer < 3) {
        auto *timeCaption = new QLabel(U(u"Время запуска"), box);
        auto *daysCaption = new QLabel(U(u"Дни недели"), box);
        g.Days = new QListWidget(box);
        g.Days->setObjectName(QStringLiteral("cbDays%1").arg(timer));
        for (int day = 0; day < 7; ++day) {
            auto *item = new QListWidgetItem(gsm::DayName(day), g.Days);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
        // The height is fixed to fit all seven day rows, so the list never scrolls.
        g.Days->setFixedHeight(g.Days->sizeHintForRow(0) * 7 + 2 * g.Days->frameWidth());
        grid->addWidget(timeCaption, 0, 0);
        grid->addWidget(g.Picker, 0, 1);
        grid->addWidget(daysCaption, 1, 0);
        grid->addWidget(g.Days, 1, 1);
        grid->addWidget(stateCaption, 2, 0);
        grid->addWidget(g.State, 2, 1);
        // The Set button is left out of Enabled, so it stays usable when the group's item is
        // disabled.
        g.Enabled = {g.Days, g.Picker, g.Clear, g.State, timeCaption, daysCaption};
    } else {
        auto *intervalCaption = new QLabel(U(u"Интервал прогрева"), box);
        auto *nextCaption = new QLabel(U(u"Время следующего запуска: "), box);
        nextStart_ = new QLabel(box);
        nextStart_->setObjectName(QStringLiteral("LNextStart"));
        grid->addWidget(intervalCaption, 0, 0);
        grid->addWidget(g.Picker, 0, 1);
        grid->addWidget(nextCaption, 1, 0);
        grid->addWidget(nextStart_, 1, 1);
        grid->addWidget(stateCaption, 2, 0);
        grid->addWidget(g.State, 2, 1);
        g.Enabled = {intervalCaption, nextCaption, nextStart_, g.State, g.Picker, g.Clear};
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(g.Set);
    buttons->addWidget(g.Clear);
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return box;
}

void TGSMTimes::TimerLoad(int timer, std::uint8_t src, int index)
{
    TGroup &g = groups_[std::size_t(timer - 1)];
    switch (index) {
    case 0:
        g.State->setText(gsm::TimerStateText(src));
        break;
    case 1:
        g.Hour = src;
        break;
    case 2:
        // The values wrap to a valid time: hour 25 and minute 70 show as 01:10.
        g.Picker->ShowTime(QTime(g.Hour % 24, src % 60));
        break;
    case 3:
        for (int day = 0; day < 7; ++day)
            g.Days->item(day)->setCheckState((src >> day & 1) ? Qt::Checked : Qt::Unchecked);
        break;
    default:
        break;
    }
}

void TGSMTimes::SetClock()
{
    const QDateTime now = Now();
    const QDate d = now.date();
    const QTime t = now.time();
    // The bytes are hour, minute, second, year − 2000 kept to one byte, month and day. At 14:07:09
    // the first three bytes are 14, 7 and 9.
    if (Command(CmdClock, {std::uint8_t(t.hour()), std::uint8_t(t.minute()),
                           std::uint8_t(t.second()), std::uint8_t((d.year() - 2000) & 0xFF),
                           std::uint8_t(d.month()), std::uint8_t(d.day())}))
        emit ShowAgain();
}

void TGSMTimes::SetTimer(int timer)
{
    const TGroup &g = groups_[std::size_t(timer - 1)];
    const QTime t = g.Picker->time();
    const auto cmd = static_cast<std::uint8_t>(CmdTimer1 + timer - 1);
    bool sent = false;
    if (timer < 3) {
        std::uint8_t days = 0;
        for (int day = 0; day < 7; ++day)
            if (g.Days->item(day)->checkState() == Qt::Checked) days |= std::uint8_t(1u << day);
        // The leading 1 sets the timer; ClearTimer sends 0 instead. The day mask is built the same
        // way TimerLoad reads it.
        sent = Command(cmd, {1, std::uint8_t(t.hour()), std::uint8_t(t.minute()), days});
    } else {
        sent = Command(cmd, {1, std::uint8_t(t.hour()), std::uint8_t(t.minute())});
    }
    if (!sent) return;
    // The module's new state is asked for at once (its message memory is valid, so showing
    // the page again does not ask it).
    Poll(cmd, {});
    // The warm-up also asks command 67, the one after its own.
    if (timer == 3) Poll(cmd + 1, {});
    emit ShowAgain();
}

void TGSMTimes::ClearTimer(int timer)
{
    const auto cmd = static_cast<std::uint8_t>(CmdTimer1 + timer - 1);
    if (!Command(cmd, {0})) return;
    Poll(cmd, {});
    if (timer == 3) Poll(cmd + 1, {});
    emit ShowAgain();
}

void TGSMTimes::AskClock()
{
    Poll(CmdClock, {});
}

void TGSMTimes::Activate()
{
    TGsmPage::Activate();
    ApplyEnabled();
    // Polling resumes only for an available module. Deactivate stops it.
    if (moduleAvailable_) clockTimer_->start();
}

void TGSMTimes::ModuleAvailability(std::uint8_t address, bool available)
{
    // Only the GSM module's address matters here. Becoming available only records the fact; the
    // enable events turn the groups back on.
    if (address != Address) return;
    moduleAvailable_ = available;
    if (available) return;
    clockTimer_->stop();
    clockAvailable_ = false;
    for (TGroup &g : groups_)
        g.Available = false;
    ShowNothing();
    ApplyEnabled();
}

void TGSMTimes::ShowNothing()
{
    time_->clear();
    date_->clear();
    nextStart_->clear();
    for (TGroup &g : groups_)
        ForgetGroup(g);
}

void TGSMTimes::ForgetGroup(TGroup &g)
{
    g.State->clear();
    g.Picker->Forget();
    if (!g.Days) return;
    // No check box at all: neither ticked nor clear is known.
    for (int day = 0; day < g.Days->count(); ++day)
        g.Days->item(day)->setData(Qt::CheckStateRole, QVariant());
}

bool TGSMTimes::Received(QObject *sender)
{
    // The module sends each item whole: its first byte tells.
    const auto *data = qobject_cast<const TKVData *>(sender);
    // A sender that is not a data item counts as received.
    return !data || data->Received();
}

void TGSMTimes::Deactivate()
{
    TGsmPage::Deactivate();
    clockTimer_->stop();
}

void TGSMTimes::VariantChanged(bool)
{
    ApplyEnabled();
}

void TGSMTimes::ApplyEnabled()
{
    // Each group follows its data item's enabling; the pager variant has none of them.
    for (QWidget *w : std::as_const(clockWidgets_))
        w->setEnabled(clockAvailable_);
    for (const TGroup &g : groups_) {
        for (QWidget *w : g.Enabled)
            w->setEnabled(g.Available);
    }
    for (QWidget *w : std::as_const(all_)) {
        if (!w) continue;
        if (Pager())
            w->setEnabled(false);
        else if (!w->isEnabled() && w->parentWidget() && w->parentWidget()->isEnabled())
            w->setEnabled(true);
    }
}

} // namespace korvan
