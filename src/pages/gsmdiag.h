#pragma once

#include <array>

#include <QTimer>

#include "gsmpage.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace korvan {

class TKVLabel;

// The GSM module's diagnostics ("Диагностика"): lamps of its state, the measurement grid with
// the signal level, modem and module restarts, battery charging on and off, and its event
// log. While shown and online the page asks for the measurements every second; the first
// request after showing (and every one while the signal button is held) asks for the signal
// level too.
class TGSMDiag : public TGsmPage
{
    Q_OBJECT

public:
    static constexpr int AskPeriodMs = 1000;

    TGSMDiag(QWidget *owner, std::uint8_t deviceAddress);

    void AfterCreate() override;
    void Activate() override;
    void Deactivate() override;
    // While the module cannot be asked: no measurements, no lamp lit, every control disabled
    // (the event log, read from its settings memory, stays as read), and no request.
    void ModuleAvailability(std::uint8_t address, bool available) override;

    // One tick of the measurement request.
    void Ask();
    bool FirstAsk() const { return firstAsk_; }
    bool SignalHeld() const { return signalHeld_; }

    QTimer *AskTimer() const { return askTimer_; }
    QTableWidget *Grid() const { return grid_; }
    QProgressBar *SignalBar() const { return bar_; }
    QPlainTextEdit *Log() const { return log_; }
    QString Cell(int row, int column) const;
    TKVLabel *Lamp(int index) const { return lamps_.at(std::size_t(index - 1)); }

protected:
    void VariantChanged(bool pager) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void MeasurementsLoad(std::uint8_t src, int index, bool received);
    void LogLoad(std::uint8_t src, int index);
    void ShowMeasurements();
    void PlaceBar();
    void ApplyVariant();

    QTimer *askTimer_;
    QTableWidget *grid_;
    QProgressBar *bar_;
    QPlainTextEdit *log_;
    QPushButton *signal_;
    QPushButton *charge_;
    QPushButton *restartModem_;
    QPushButton *restartModule_;
    std::array<TKVLabel *, 10> lamps_{};
    std::array<std::uint8_t, 6> measured_{};
    bool measuredKnown_ = false;
    std::array<std::uint8_t, 256> logBytes_{};
    bool firstAsk_ = false;
    bool signalHeld_ = false;
    bool moduleAvailable_ = false;
};

} // namespace korvan
