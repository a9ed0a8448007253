#pragma once

#include <cstdint>
#include <set>

#include <QString>

namespace korvan::sim {

// How a simulated system is set up. The same options come from the text after "sim:" in
// an adapter description and from korvan-sim's command line.
struct TSimOptions
{
    // Bus addresses of the modules on the bus; empty means the whole catalogue.
    std::set<int> Modules;
    // Modules that refuse access (bit 4 of their access answer).
    std::set<int> Refused;
    // Modules present on the bus that never answer.
    std::set<int> Silent;
    // Pace the adapter link at 115200 baud, 11 bits a byte, in both directions.
    bool Pacing = false;
    int Baud = 115200;
    // Time a message spends on the bus before the others hear it.
    int BusDelayMs = 0;
    // Interval of the live state broadcasts; 0 switches live behaviour off.
    int BroadcastMs = 1500;
    // Interval of the modules' polls (command 1 with the request flag); 0 switches them off.
    int PollMs = 20000;
    // Time a learning run takes until the module reports its end.
    int LearnMs = 3000;
    // Interval of the main unit's tachometer samples while it streams them (command 4); 0
    // streams as fast as the line carries them.
    int TachoMs = 40;
    // Main-unit generation: 2 or 3 (version byte 0 and the board configuration byte follow).
    int MainVariant = 3;
    // The main unit's board configuration byte (byte 0 of its settings memory), -1 for the
    // variant's own (3: 0x04, layout A; 2: 0x20, layout B). A board of layout A (bit 2) is a
    // generation 3 unit, the other layouts generation 2; a variant that disagrees is an error.
    int Board = -1;
    // The GSM module is the pager variant (version byte 0 is 'P').
    bool GsmPager = false;
    // File the memories are loaded from at start and saved to at the end; empty for none.
    QString StateFile;

    bool operator==(const TSimOptions &) const = default;
};

// Parses "key=value" options separated by ';' (lists separated by ','), e.g.
// "modules=2,3,20;refuse=3;pace;delay=2;broadcast=0;board=0x22". Returns false with a message on an
// unknown key or a bad value.
bool ParseSimOptions(const QString &text, TSimOptions &options, QString *error = nullptr);

// The main-unit generation of a board configuration byte: 3 for layout A (bit 2), else 2.
constexpr int SimVariantOfBoard(int board)
{
    return (board & 0x04) ? 3 : 2;
}

// The options part of an adapter description: the text after "sim:", or empty.
QString SimOptionsOfDescription(const QString &description);

} // namespace korvan::sim
