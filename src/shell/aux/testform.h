#pragma once

#include <array>
#include <cstdint>

#include <QDialog>

#include "buslink/adapter.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;

namespace korvan {

// The commands window ("Команды"): a raw bus message console for service use. Source and
// destination, "Remote" (a request whose answer fills the data cells) or a plain send
// ("Answer" sets the request flag), data length, command and 14 hexadecimal data cells;
// "Send 1000" runs a loop test of requests to the program's own address and shows the number
// of errors.
//
// Wiring (aTest): construct with the adapter and the message hook to put back afterwards
// (the device list's DispatchMessage), exec, delete. While the window is shown the adapter
// has no message hook, so every message reaches the bus monitor.
class TTestForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultLoopPasses = 500;
    static constexpr int RequestTimeoutMs = 100;
    static constexpr std::uint8_t LoopCommand = 9;

    TTestForm(TAdapter &adapter, TAdapter::TMessageHook restoreHook, QWidget *parent = nullptr);
    ~TTestForm() override;

    // "Send": false when nothing was sent or no answer came (the status line says why).
    bool Send();
    // "Send 1000": the error count, also shown in the window.
    int SendLoop();
    void SetLoopPasses(int passes) { loopPasses_ = passes; }
    int LoopPasses() const { return loopPasses_; }

    // The leading hexadecimal number of a command text such as "05 lmDoControlCmd"; false
    // when there is none or it is not a 7-bit command.
    static bool ParseCommand(const QString &text, std::uint8_t &cmd);
    // A data cell as a byte; anything that is not a hexadecimal byte counts as 0.
    static std::uint8_t ParseCell(const QString &text);

    QString Cell(int index) const;
    void SetCell(int index, const QString &text);
    // Selects the source and destination entries of these bus addresses.
    void SetSource(int address);
    void SetDestination(int address);
    int Source() const;
    int Destination() const;

    QComboBox *SourceBox() const { return source_; }
    QComboBox *DestinationBox() const { return destination_; }
    QCheckBox *RemoteBox() const { return remote_; }
    QCheckBox *AnswerBox() const { return answer_; }
    QSlider *LengthSlider() const { return length_; }
    QLabel *LengthLabel() const { return lengthLabel_; }
    QComboBox *CommandBox() const { return command_; }
    QTableWidget *Cells() const { return cells_; }
    QPushButton *SendButton() const { return send_; }
    QPushButton *LoopButton() const { return loop_; }
    QLabel *ErrorsLabel() const { return errors_; }
    QLabel *StatusLabel() const { return status_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void TakeHook();
    void RestoreHook();
    std::array<std::uint8_t, LanMaxData> CellBytes() const;
    void SetStatus(const QString &text);

    TAdapter &adapter_;
    TAdapter::TMessageHook restoreHook_;
    bool hookTaken_ = false;
    int loopPasses_ = DefaultLoopPasses;
    QComboBox *source_;
    QComboBox *destination_;
    QCheckBox *remote_;
    QCheckBox *answer_;
    QSlider *length_;
    QLabel *lengthLabel_;
    QComboBox *command_;
    QTableWidget *cells_;
    QPushButton *send_;
    QPushButton *loop_;
    QLabel *errors_;
    QLabel *status_;
};

} // namespace korvan
