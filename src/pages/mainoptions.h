#pragma once

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QLineEdit;

namespace korvan {

class TKVData;

// The main unit's options: interior light, engine blocks, security, the personal code (PIN),
// actuators and compatibility with network devices.
//
// The PIN is four digits 1..9 in two bytes at 212 (digits 1 and 2, first in the low nibble)
// and 213 (digits 3 and 4). A nibble outside 1..9 shows as 1, a typed 0 becomes 1, and an
// incomplete code is never written: its store fails, so the module keeps its code.
class TMainOptions : public TKVFrame
{
    Q_OBJECT

public:
    TMainOptions(QWidget *owner, std::uint8_t deviceAddress);

    QLineEdit *PinEdit() const { return pin_; }
    // The four digits as typed, a missing one as "_".
    QString PinDigits() const;

private:
    void PinLoad(std::uint8_t src, int index);
    void PinStore(std::uint8_t &value, int index);
    void PinDefault(std::uint8_t &value, int index);
    void PinEdited();
    void ShowPin(const QString &digits);

    TPageHandlers handlers_;
    QLineEdit *pin_;
    TKVData *pinData_ = nullptr;
};

} // namespace korvan
