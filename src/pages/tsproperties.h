#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QLabel;

namespace korvan {

class TKVCheckBox;
class TKVRadioGroup;
class TKVTrackBar;

// The TS module: its display settings and its radio chip's configuration registers, with six
// read-outs computed from the register fields (channel bandwidth, data rate, channel spacing,
// receive time-out, wake-on-radio Event 0 and Event 1). The read-outs follow every change of
// their inputs, loads included, and show "?" while an input has no value. Reserved items of
// the radio groups can only be chosen while the module's value already is one of them.
class TTSProperties : public TKVFrame
{
    Q_OBJECT

public:
    TTSProperties(QWidget *owner, std::uint8_t deviceAddress);

    QLabel *ReadOut(const char *name) const;
    // Recomputes every read-out.
    void UpdateReadOuts();

private:
    void UpdateReserved(TKVRadioGroup *group);
    int Index(const char *group) const;
    int Position(const char *bar) const;
    int Ticked(const char *box) const;

    TPageHandlers handlers_;
};

} // namespace korvan
