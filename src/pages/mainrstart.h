#pragma once

#include <array>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QPushButton;

namespace korvan {

class TKVCheckBox;
class TKVTrackBar;

// The main unit's remote engine start, turbo timer, tachometer and speedometer calibration.
// The engine speed thresholds are coefficients of the tachometer period: their labels show
// the speeds the period set gives. "Диагностика" opens the tachometer window.
class TMainRStart : public TKVFrame
{
    Q_OBJECT

public:
    TMainRStart(QWidget *owner, std::uint8_t deviceAddress);

    // The tachometer window, while it is open.
    class TMainGraph *Graph() const { return graph_; }

private:
    void TahoChange();
    void ThresholdChange(TKVTrackBar *bar);
    void TahoStore(int src, int &value);
    void VersionLoad(int index);
    void ShowTahoClick();
    int Period() const;
    bool DoublePulse() const;

    TPageHandlers handlers_;
    QPushButton *showTaho_;
    TKVTrackBar *taho_ = nullptr;
    TKVCheckBox *doublePulse_ = nullptr;
    // The thresholds in the order they are recomputed.
    std::array<TKVTrackBar *, 5> thresholds_{};
    class TMainGraph *graph_ = nullptr;
};

} // namespace korvan
