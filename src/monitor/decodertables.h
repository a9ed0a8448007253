#pragma once

#include <QString>

namespace korvan {

// The bus vocabulary of the alarm system: the texts the decoder puts into log lines. Pages
// that show the same codes (alarm events, control commands) take their texts from here too.

// Alarm event texts by code 0..128; any other code gives an empty text. The second list is
// the newer main units' one; both keep their leading and trailing spaces.
constexpr int EventListSize = 129;
QString EventList1(int code);
QString EventList2(int code);

// Main-unit event names (broadcast command 2), 1..15; others "Неизвестная команда [%x]".
QString MainEventName(int value);
// Broadcast control commands 96..112; others give an empty text.
QString ControlCommandText(int cmd);
// GSM module states (command 39), 0..11; others give an empty text.
QString GsmStateText(int value);
// GSM module events (command 37), 1..32; others "No %x".
QString GsmEventText(int value);
// GSM modem indications (command 45), 0..9; others "GSM WIND code: [%d]".
QString GsmIndicationText(int code);
// Alarm zone of a sensor's state byte (bits 6-7, given as 0..3).
QString SensorZoneText(int zone);
// Main-unit input 0..31 in the given state; inputs without a name give an empty text.
QString MainInputText(int input, bool on);
// Main-unit algorithm output 0..31; outputs without a name give an empty text.
QString AlgorithmOutputName(int output);
// Mode names of the mode reports, commands 7 and 11 (bits 0-5 of the report). A value
// without a name is shown as its decimal number.
QString ModeName7(int mode);
QString ModeName11(int mode);

} // namespace korvan
