#pragma once

#include <cstdint>

#include <QString>

#include "decodestate.h"
#include "logdata.h"

namespace korvan {

// The Russian text line of one log record: a program record (source 0) shows its own text;
// a bus message shows its sender (and addressee) and what it means, or its raw hexadecimal
// form "CC < DD DD>" when the message is not known. Reads state.LastMode and reads and
// writes state.ServiceExit, so the result depends on the order of decoding.
QString Decode(const TLogData &record, TDecodeState &state);

// Decodes the next record of a stream in arrival order: the record sees LastMode as the
// records before it left it, then it is followed.
QString DecodeNext(const TLogData &record, TDecodeState &state);

// The raw form of a message: "%2.2x <" with the command, " %2.2x" per data byte, ">".
QString RawText(const TLanMsg &msg);

// The flags of a sensor mode byte (command 0 to a sensor) as a list, e.g. "режим молчания,
// включен, адаптация выключена"; shockForm for the shock sensor (address 20).
QString SensorModeText(std::uint8_t mode, bool shockForm);

} // namespace korvan
