#pragma once

#include <cstdint>

#include <QString>

#include "logdata.h"

namespace korvan {

// The state decoding depends on besides the record itself.
struct TDecodeState
{
    // First data byte of the most recent broadcast mode report (command 7). In the program
    // it is the adapter's LastMode; a decoder of a recorded stream follows it itself.
    std::uint8_t LastMode = 0;
    // Set by a mode report that ends the car-service mode; the next diagnostics record
    // then shows the counts of remotes and tags, and clears it.
    bool ServiceExit = false;

    // Takes LastMode from a broadcast mode report; other messages change nothing.
    void Follow(const TLanMsg &msg);
};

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
