#pragma once

#include <functional>
#include <map>
#include <string>

#include <QPointer>

#include "catalogue/validatorinputs.h"
#include "shell/aux/learnwait.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace korvan {

class TAdapter;
class TKVCheckBox;
class TKVData;
class TKVGrid;
class TKVTrackBar;
class TValidatorMMI;

// The validator's page: the six lines in grid dgSlave (polarity, inversion, input type, code
// mask and role of each), the module's times, blocking rules and service PIN, the overload
// flags, and the analog inputs' channels in grid dgAnalogDigital. It runs the code and channel
// learning with the learning wait dialog and reports the lines' live changes to the bus
// monitor.
class TValidatorProperties : public TKVFrame
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Address = 14;

    TValidatorProperties(QWidget *owner, std::uint8_t deviceAddress);
    ~TValidatorProperties() override;

    void Activate() override;
    void Deactivate() override;
    // The validator cannot be asked: its lines' and channels' live states are unknown and no
    // lamp is lit.
    void ModuleAvailability(std::uint8_t address, bool available) override;
    // Whether the live states have come from the module since it could last be asked.
    bool StatesKnown() const { return statesKnown_; }

    const TValidatorInputs &Inputs() const { return inputs_; }
    TKVGrid *SlaveGrid() const { return dgSlave_; }
    TKVGrid *AnalogGrid() const { return dgAnalog_; }
    QMenu *Menu(const char *name) const;
    // The learning wait dialog, once a learning run has created it.
    TLearnWait *LearnWait() const { return learnWait_; }

    // The grids' hints, by cell.
    QString SlaveHint(int row, int column) const;
    QString AnalogHint(int row, int column) const;
    // A released click on a cell (what the grids' clicks do).
    void SlaveClick(int row, int column);
    void AnalogClick(int row, int column);
    // A choice from a role menu for the line its menu was opened for.
    void ChooseRole(QMenu *menu, std::uint8_t tag);

    // The learning procedures (run modally; a refused request raises EKorvan with "Команда
    // обучения не принята."). The grids' clicks post them and report what they raise.
    void LearnCode(std::uint8_t slot);
    void LearnChannel(int channel);

private:
    void BuildSlaveGrid();
    void BuildAnalogGrid();
    void BuildMenus();
    void BuildParams();
    void RegisterHandlers();
    void AttachControls();

    void DrawSlave();
    void DrawAnalog();
    void Redraw();

    // Marks the validator's settings modified; `later` once the read that runs the load is
    // over, and only on an image that was read completely.
    void Modify(validator::TItems items, bool later = false);
    // The code-entry time and blocking rules.
    void ScheduleCodeTimeRules();
    void ApplyCodeTimeRules();
    void CheckBox1Rule();
    void AfterRoleChoice();
    void UpdatePinEdit();
    void PinEdited();

    void Post(std::function<void()> run);
    void RunWriteAction();
    void EnsureLearnWait();
    bool LearnRequest(std::uint8_t cmd, std::uint8_t byte);
    void SendActive(bool on);
    void Reload(const char *item);
    TAdapter *Adapter() const;
    TValidatorMMI *Messages() const;
    TKVData *Data(const char *name) const;

    TPageHandlers handlers_;
    TValidatorInputs inputs_;
    TKVGrid *dgSlave_ = nullptr;
    TKVGrid *dgAnalog_ = nullptr;
    QMenu *pmOut1_ = nullptr;
    QMenu *pmOut6_ = nullptr;
    QMenu *pmIn2_5_ = nullptr;
    int menuLine_ = -1;
    QCheckBox *checkBox1_ = nullptr;
    QLineEdit *maskEdit_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    QPushButton *button1_ = nullptr;
    TKVTrackBar *bar5_ = nullptr;
    TKVCheckBox *kvCheck1_ = nullptr;
    TKVCheckBox *kvCheck2_ = nullptr;
    TKVCheckBox *kvCheck3_ = nullptr;
    std::map<std::string, TKVData *> data_;
    QPointer<TLearnWait> learnWait_;

    enum TLearnRun { lrNone, lrCode, lrChannel };
    TLearnRun run_ = lrNone;
    int reportsAtStart_ = 0;
    bool rulesPending_ = false;
    bool applyingRules_ = false;
    bool statesKnown_ = false;
};

} // namespace korvan
