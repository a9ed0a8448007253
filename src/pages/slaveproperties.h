#pragma once

#include <functional>
#include <map>
#include <string>

#include <QPointer>

#include "catalogue/slavelines.h"
#include "shell/aux/learnwait.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QMenu;

namespace korvan {

class TAdapter;
class TKVData;
class TKVGrid;

// The slave module's properties: the event table in grid dgSlave (per event its chart link,
// data source, line mask, command, learning and enable flag), the lines' polarities and live
// states. It runs event learning with the learning wait dialog, which the module's broadcast
// completes, and owns the line model the data page draws from.
class TSlaveProperties : public TKVFrame
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Address = 4;
    // Grid columns: chart link, data source, lines 0..5, command, learn, enable.
    enum { colEvent, colSource, colFirstLine, colCommand = 8, colLearn, colEnabled };
    static constexpr int FirstEventRow = 2;
    static constexpr int MinCommandWidth = 204;
    // Width of the event and data-source columns.
    int TextColumnWidth() const;

    TSlaveProperties(QWidget *owner, std::uint8_t deviceAddress);
    ~TSlaveProperties() override;

    void Activate() override;
    void Deactivate() override;
    // The module cannot be asked: its lines' live states are unknown and no lamp is lit.
    void ModuleAvailability(std::uint8_t address, bool available) override;
    // Whether the lines' states have come from the module since it could last be asked.
    bool StatesKnown() const { return statesKnown_; }

    const TSlaveModel &Model() const { return model_; }
    TKVGrid *SlaveGrid() const { return dgSlave_; }
    QMenu *CommandMenu() const { return pmCmd_; }
    TLearnWait *LearnWait() const { return learnWait_; }
    int CurrentEvent() const { return currentEvent_; }
    // The event being learned, or -1.
    int LearningEvent() const { return learning_; }

    QString SlaveHint(int row, int column) const;
    // A released click on a cell.
    void SlaveClick(int row, int column);
    // A choice from the command menu for the current event.
    void ChooseCommand(std::uint8_t command);
    // Learning of an event (runs modally; a request without a valid echo raises EKorvan with
    // "Команда обучения не принята."). The learn cells post it and report what it raises.
    void Learn(int event);

    // From the data page: the line's bit in the event's mask changes.
    void ToggleMask(int event, int line);
    // Column 8 takes what the other columns leave of the grid's width, never below 204.
    void FitCommandColumn();

signals:
    // The line model or the event table changed (the data page redraws).
    void ModelChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildGrid();
    void BuildMenu();
    void RegisterHandlers();
    void Draw();
    void DrawLineStates();
    void ApplyVersion();
    void Modify(const char *item);
    void Post(std::function<void()> run);
    bool RunWriteAction();
    bool LearnRequest(std::uint8_t byte);
    void SendActive(bool on);
    void Reload(const char *item);
    TAdapter *Adapter() const;
    TKVData *Data(const char *name) const;

    TPageHandlers handlers_;
    TSlaveModel model_;
    TKVGrid *dgSlave_ = nullptr;
    QMenu *pmCmd_ = nullptr;
    std::map<std::string, TKVData *> data_;
    QPointer<TLearnWait> learnWait_;
    int currentEvent_ = 0;
    int learning_ = -1;
    std::uint8_t lastResult_ = 0;
    bool statesKnown_ = false;
};

} // namespace korvan
