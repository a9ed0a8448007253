#pragma once

#include <QString>

namespace korvan::sim {

class TSimulator;

// Text commands that script a running simulator, one per line (korvan-sim reads them from
// its standard input and from --exec). Each gives one line back: "ok", "ok <value>" or
// "error <reason>". Addresses and numbers are decimal or 0x-prefixed hexadecimal; memories
// are int, ext, ram or flash; byte strings are hexadecimal.
//
//   present ADDR on|off        refuse ADDR [on|off]       silent ADDR [on|off]
//   silent-after ADDR N        wrong ADDR none|command|echo
//   noise [STATUS]             quiet
//   malformed checksum|length|short-length|overlong|short
//   raw HEX                    flood N                    vanish | return
//   pace on|off                delay MS                   broadcast MS     poll MS
//   poll-now ADDR              live                       send SRC DST CMD [HEX]
//   mem ADDR MEM OFFSET COUNT  set ADDR MEM OFFSET HEX    finish ADDR      polls ADDR
//   received                   last                       save PATH | load PATH
//   modules                    host (is the program's end open)    help
class TSimControl
{
public:
    explicit TSimControl(TSimulator &simulator) : sim_(simulator) {}

    QString Execute(const QString &line);
    static QString Help();

private:
    TSimulator &sim_;
};

} // namespace korvan::sim
