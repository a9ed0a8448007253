#pragma once

#include <QString>

namespace korvan::tstexts {

// Value texts of the TS module's track bars.
// The display's switch-off time: the position counts 50 ms steps, shown in whole seconds.
QString SecondsText(int position);
// "0xAB".
QString HexText(int position);
// "07".
QString TwoDigitsText(int position);

// The read-outs the TS page computes from the radio chip's register fields (26 MHz crystal).
// An input of -1 stands for a field without a value (nothing selected or not read yet); a
// read-out with such an input, or with a value its table has no entry for, is "?". Numbers
// use the decimal separator of the default locale.
//
// Channel filter bandwidth: "= %6.2f kHz".
QString BandwidthText(int exponent, int mantissa);
// Data rate: "= %8.2f kbps".
QString DataRateText(int exponent, int mantissa);
// Channel spacing: "= %8.2f kHz".
QString SpacingText(int exponent, int mantissa);
// Receive time-out factor of RX_TIME 0..6 and WOR_RES 0..3: "%4.2f".
QString RxTimeoutText(int rxTime, int worRes);
// Event 0 time in seconds: "%10.4fc".
QString Event0Text(int event0, int event0Low, int worRes);
// Event 1 time: "Event1=%10.4f ms"; autoSync 1 when WOR_AUTOSYNC is ticked.
QString Event1Text(int event1, int autoSync);

} // namespace korvan::tstexts
