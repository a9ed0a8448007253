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
//   stuck ADDR MEM OFFSET [on|off]  (a write block is acknowledged, that byte not stored)
//   received                   last                       save PATH | load PATH
//   modules                    host (is the program's end open)    help
//   boot path|greet|records|received    boot greeting S|X|none    boot stall N
//   boot reply HEX             boot silent on|off         (the boot loader, korvan-sim --boot)
class TSimControl
{
public:
    explicit TSimControl(TSimulator &simulator) : sim_(simulator) {}

    QString Execute(const QString &line);
    static QString Help();
    // The device path of the boot loader's pseudo-terminal, when there is one.
    void SetBootPath(const QString &path) { bootPath_ = path; }

private:
    QString Boot(const QStringList &args);

    TSimulator &sim_;
    QString bootPath_;
};

} // namespace korvan::sim
