/*
 * Builds the main unit's board model for a configuration byte and links the unit's output and
 * input functions to its pins. TPCB::SetConfig decodes the byte into a layout (A, B or C) and
 * options, then Build recreates the output and input lists in a fixed order and numbers their
 * visible rows. TIoModel creates the function columns once, in its constructor. LoadConfig
 * rebuilds the board and must come before any byte is loaded, since LoadByte, StoreByte and
 * RestoreByteDefault refuse to act until the board is built. Every edit obeys two rules: a
 * function whose present flag is clear (loaded read-only) is never moved, and the door and
 * ignition functions are passed on to another input rather than dropped.
 */
#include "iomodel.h"

#include <algorithm>

namespace korvan::io {

namespace {

// Wraps a UTF-16 literal in a QString. Every caption and description in this file goes through it.
QString U(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The relays on the bus, by relay number 0..15.
enum TRelay {
    // The enumerators run 0..15 in the same order as the name and text tables in Relay, so a relay
    // number indexes both tables directly.
    MR,
    SRA,
    SRW,
    SRT,
    SRI,
    SRS,
    SR21,
    SR22,
    SRH1,
    SRH2,
    SRD1,
    SRD2,
    SRL1,
    SRL2,
    MV1,
    MV2
};

// Bits 3 and 4 are always set. Bit 0 of n goes to bit 2, and bits 1..3 of n go to bits 5..7, so
// the relay number can be read back from the code. Example: SRS (5) gives 0x18 | 0x04 | (0x50 &
// 0xE0 = 0x40) = 0x5C, and MV1 (14) gives 0x18 | 0 | 0xE0 = 0xF8.
std::uint8_t RelayCode(int n)
{
    return static_cast<std::uint8_t>(0x18 | ((n & 1) << 2) | ((n << 4) & 0xE0));
}

// n must be 0..15 because it indexes the tables. Every relay is marked virtual, which keeps the
// starter function off it. A default task of 0 matches no function id, so such a relay has no
// default function.
std::unique_ptr<TOut> Relay(int n, std::uint8_t defaultTask = 0)
{
    static const char16_t *const names[16] = {u"MR",   u"SRA",  u"SRW",  u"SRT",  u"SRI",  u"SRS",
                                              u"SR21", u"SR22", u"SRH1", u"SRH2", u"SRD1", u"SRD2",
                                              u"SRL1", u"SRL2", u"MV1",  u"MV2"};
    static const char16_t *const texts[16] = {
        u"микроиммобилайзер",
        u"сервисное реле SRA - реле американского замка",
        u"сервисное реле SRW - реле стеклоподъемников",
        u"сервисное реле SRT - реле замка багажника",
        u"сервисное реле SRI - реле поддержки зажигания",
        u"сервисное реле SRS - реле сирены",
        u"сервисное реле SR2 - двойное реле, 30",
        u"сервисное реле SR2 - двойное реле, 87a",
        u"сервисное реле SRH - реле замка капота, 30",
        u"сервисное реле SRH - реле замка капота, 87a",
        u"сервисное реле SRD - реле замков дверей, 30",
        u"сервисное реле SRD - реле замков дверей, 87a",
        u"сервисное реле SRL - реле указателей поворота, 30",
        u"сервисное реле SRL - реле указателей поворота, 87a",
        u"выход сирены Sonvel - 5, желтый, \"-\" 0.7А",
        u"выход сирены Sonvel - 3, синий, \"-\" 0.7А",
    };
    auto out = std::make_unique<TOut>();
    out->PinName = U(names[n]);
    out->Code = RelayCode(n);
    out->Description = U(texts[n]);
    // Only the two siren outputs MV1 and MV2 have a wire picture (0 and 3). Every other relay gets
    // -1.
    out->WireImage = n == MV1 ? 0 : n == MV2 ? 3 : -1;
    out->IsVirtual = true;
    out->DefaultTask = defaultTask;
    return out;
}

// A physical output. The pager flag is what LayoutOffers checks before it allows the pager
// function here. A hidden output gets row 0 in Build and never appears in the grid.
std::unique_ptr<TOut> Pin(const char16_t *name, std::uint8_t code, int wire,
                          std::uint8_t defaultTask, bool pager, const QString &description,
                          bool hidden = false)
{
    auto out = std::make_unique<TOut>();
    out->PinName = U(name);
    out->Code = code;
    out->WireImage = wire;
    out->DefaultTask = defaultTask;
    out->PagerCapable = pager;
    out->Description = description;
    out->Hidden = hidden;
    return out;
}

// p, t, s and r set, in that order, the selectable polarity, the selectable trigger, and the speed
// and engine-speed capabilities that TTaskIn::LayoutOffers checks.
std::unique_ptr<TIn> In(const char16_t *name, std::uint8_t code, int wire, std::uint8_t defaultTask,
                        bool p, bool t, bool s, bool r, const char16_t *description,
                        bool hidden = false)
{
    auto in = std::make_unique<TIn>();
    in->PinName = U(name);
    in->Code = code;
    in->WireImage = wire;
    in->DefaultTask = defaultTask;
    in->PolaritySelectable = p;
    in->TriggerSelectable = t;
    in->SpeedCapable = s;
    in->TachoCapable = r;
    in->Description = U(description);
    in->Hidden = hidden;
    return in;
}

// A hidden input with default task 5. That task is the "Кнопка" row, which is neither available
// nor visible. Only its trigger is selectable.
std::unique_ptr<TIn> PinInput(std::uint8_t code)
{
    return In(u"pin", code, 0, 5, false, true, false, false, u"pin", true);
}

// One row of a function table. Available becomes the task's Present flag, and Visible decides
// whether the constructor gives it a grid column.
struct TTaskRow
{
    std::uint8_t Id;
    const char16_t *Caption;
    int Image;
    bool Available;
    bool Visible;
};

// Ids 1..17 in table order. Ids 1 and 14 are hidden, so the 15 visible rows take columns 1..15 and
// the eight programs that follow take columns 16..23.
const TTaskRow OutputTaskRows[] = {
    {1, u"Светодиод", -1, false, false},
    {2, u"Левый борт", 1, true, true},
    {3, u"Правый борт", 2, true, true},
    {4, u"Запирание замков дверей", 3, true, true},
    {5, u"Отпирание замков дверей", 4, true, true},
    {6, u"Звуковые сигналы", 5, true, true},
    {7, u"Пейджер", 6, true, true},
    {8, u"Отпирание замка багажника", 7, true, true},
    {9, u"Блокировка №1", 8, true, true},
    {10, u"Блокировка №2", 9, true, true},
    {11, u"Управление стеклоподъемниками", 10, true, true},
    {12, u"Включение поддержки зажигания", 11, true, true},
    {13, u"Включение реле стартера", 12, true, true},
    {14, u"alReserved", -1, false, false},
    {15, u"Запирание замка капота", 13, true, true},
    {16, u"Отпирание замка капота", 14, true, true},
    {17, u"Отпирание дверей пассажиров", 15, true, true},
};

// Ids 1..13. Ids 5 and 6 are hidden, so with columns starting after 2 the visible rows map as id
// 1..4 to columns 3..6 and id 7..13 to columns 7..13.
const TTaskRow InputTaskRows[] = {
    {1, u"Датчик открытия дверей", 18, true, true},
    {2, u"Датчик открытия багажника", 7, true, true},
    {3, u"Датчик открытия капота", 14, true, true},
    {4, u"Датчик включения зажигания", 11, true, true},
    {5, u"Кнопка", -1, false, false},
    {6, u"Доп. датчик", -1, false, false},
    {7, u"Датчик положения ПАРК/ручник", 19, true, true},
    {8, u"Датчик заряда аккумулятора", 20, true, true},
    {9, u"Датчик скорости автомобиля", 21, true, true},
    {10, u"Датчик оборотов двигателя", 22, true, true},
    {11, u"Кнопка управления центральным замком", 23, true, true},
    {12, u"Сигнал снятия с охраны", 24, true, true},
    {13, u"Сигнал включения защиты от захвата", 25, true, true},
};

// Removes every occurrence of item, not just the first, using the erase-remove idiom.
template <class T> void Erase(std::vector<T *> &list, const T *item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// ---- board -----------------------------------------------------------------------------

void TPCB::SetConfig(std::uint8_t value)
{
    // The stored byte is decoded in full on every call, and the lists are always rebuilt
    // afterwards.
    Config = value;
    SirenOption = (value & ConfigSirenOption) != 0;
    LayoutA = (value & ConfigLayoutA) != 0;
    // Layout A takes precedence: if a byte has both layout bits set, it still gives layout A. A
    // byte with neither bit gives layout C.
    LayoutB = !LayoutA && (value & ConfigLayoutB) != 0;
    Out1Option = (value & ConfigOut1Option) != 0;
    Build();
}

TLayout TPCB::Layout() const
{
    return LayoutA ? TLayout::A : LayoutB ? TLayout::B : TLayout::C;
}

// Clearing the lists destroys the previous TOut and TIn objects, so any task still pointing at
// them is left dangling. This is why LoadConfig drops every link before calling SetConfig.
void TPCB::Build()
{
    Outs.clear();
    Ins.clear();
    const TLayout layout = Layout();
    if (layout == TLayout::A) {
        // Layout A keeps polarity in bit 3 and trigger in bit 7 of an input's code. Layouts B and
        // C use bits 4 and 1. Every later option test goes through these two masks.
        PolarityMask = 0x08;
        TriggerMask = 0x80;
    } else {
        PolarityMask = 0x10;
        TriggerMask = 0x02;
    }
    auto add = [this](std::unique_ptr<TOut> out) { Outs.push_back(std::move(out)); };
    // The relays around the siren connector, the same in layouts A and B.
    auto sirenGroup = [&] {
        // With the siren option, the siren outputs MV1 and MV2 carry default tasks 15 and 16
        // ("Запирание/Отпирание замка капота"), and the SRH relays follow without defaults.
        // Without the option, SRH1 and SRH2 carry those defaults.
        if (SirenOption) {
            add(Relay(MV1, 15));
            add(Relay(MV2, 16));
            add(Relay(SRH1));
            add(Relay(SRH2));
        } else {
            add(Relay(SRH1, 15));
            add(Relay(SRH2, 16));
        }
    };
    // Adds relays that have no default function, in the order given.
    auto lastRelays = [&](std::initializer_list<int> relays) {
        for (int n : relays)
            add(Relay(n));
    };

    // The order of the add calls fixes the row order. In layout A, ToggleOutput relies on the "+"
    // row of 9.о and of 1.о sitting directly above its "-" row.
    switch (layout) {
    case TLayout::A:
        // The hidden LED output carries default task 1 ("Светодиод"), a function that has no
        // column.
        add(Pin(u"LED", 0xCC, -1, 1, false, QString(), true));
        add(Pin(u"16.о", 0x8C, 6, 2, false, U(u"выход на левый борт")));
        add(Pin(u"8.о", 0xA9, 5, 3, false, U(u"выход на правый борт")));
        add(Pin(u"9.о", 0xAC, 7, 0, false, U(u"выход на отпирание замков + ")));
        add(Pin(u"9.о", 0x6C, 3, 0, false, U(u"выход на отпирание замков - ")));
        add(Pin(u"1.о", 0x8B, 7, 0, false, U(u"выход на запирание замков+")));
        add(Pin(u"1.о", 0x89, 3, 0, false, U(u"выход на запирание замков-")));
        add(Pin(u"10.о", 0x2C, 9, 7, true, U(u"выход на пейджер")));
        add(Pin(u"7.о", 0xAB, 9, 0, false, U(u"выход на стеклоподъемники")));
        add(Pin(u"11.о", 0x4D, 9, 0, false, U(u"выход на замок багажника")));
        add(Pin(u"3.о", 0x2D, 9, 9, false, U(u"выход на блокировку №1")));
        add(Pin(u"12.о", 0xE9, 4, 6, false, U(u"выход на сирену")));
        add(Relay(MR, 10));
        add(Relay(SRI, 12));
        sirenGroup();
        add(Relay(SRA, 17));
        lastRelays({SRT, SRS, SR21, SR22, SRD1, SRD2, SRL1, SRL2});
        break;
    case TLayout::B:
        add(Pin(u"LED", 0x2A, -1, 1, false, QString(), true));
        add(Pin(u"9+7.о", 0x4A, 6, 2, false,
                U(u"выход на левый/правый борт, 9 (серый с черным) - левый борт, 7, серый - "
                  u"правый борт. Основной разъем, реле 15А")));
        add(Pin(u"2.д", 0xAA, 7, 4, false,
                U(u"выход на запирание замков, 2, зеленый, доп. разъем, реле 15А")));
        add(Pin(u"5.д", 0x6A, 3, 5, false,
                U(u"выход на отпирание замков, 5, синий, доп. разъем, реле 15А")));
        // Two options decide this pin. Out1Option picks code 0xCF over 0x0E. SirenOption turns the
        // pin from the siren output (default 6) into the pager output (default 7).
        add(Pin(u"1.о", Out1Option ? 0xCF : 0x0E, 4, SirenOption ? 7 : 6, true,
                SirenOption ? U(u"выход на пейджер, 1, коричневый, основной разъем, \"+\" 1.5А")
                            : U(u"выход на сирену, 1, коричневый, основной разъем, \"+\" 1.5А")));
        add(Pin(u"11.о", 0x6F, 14, 8, true,
                U(u"выход на замок багажника, 11, салатовый, основной разъем, \"-\" 0.7А")));
        add(Pin(u"10.о", 0x0F, 0, 9, true,
                U(u"выход на блокировку №1, 10, желтый, основной разъем, \"-\" 0.7А")));
        add(Relay(MR, 10));
        add(Relay(SRW, 11));
        add(Relay(SRI, 12));
        sirenGroup();
        add(Relay(SRA, 17));
        lastRelays({SRT, SRS, SR21, SR22, SRD1, SRD2, SRL1, SRL2});
        break;
    case TLayout::C:
        add(Pin(u"LED", 0xA9, -1, 1, false, QString(), true));
        add(Pin(u"18.о", 0x2A, 6, 2, false,
                U(u"выход на левый борт, 18, серый с черным. Основной разъем, реле 15А")));
        add(Pin(u"9.о", 0xCB, 5, 3, false,
                U(u"выход на правый борт, 9, серый. Основной разъем, реле 15А")));
        add(Pin(u"2.д", 0x8B, 7, 4, false,
                U(u"выход на запирание замков, 2, зеленый, доп. разъем, реле 15А")));
        add(Pin(u"5.д", 0xAB, 3, 5, false,
                U(u"выход на отпирание замков, 5, синий, доп. разъем, реле 15А")));
        // Pin 11.о (0x4E) appears once in layout C. Without the siren option it is the siren
        // output with default 6; with the option it is the trunk relay output with default 8.
        if (!SirenOption)
            add(Pin(u"11.о", 0x4E, 4, 6, true,
                    U(u"выход на сирену, 11, коричневый, основной разъем, \"+\" 1.5А")));
        add(Pin(u"12.о", 0x8E, 9, 7, true,
                U(u"выход на пейджер, 12, оранжевый, основной разъем, \"+\" 0.7А")));
        if (SirenOption)
            add(Pin(u"11.о", 0x4E, 4, 8, true,
                    U(u"выход на реле замка багажника, 11, коричневый, основной разъем, \"+\" "
                      u"1.5А")));
        else
            add(Pin(u"13.о", 0x6F, 2, 8, true,
                    U(u"выход на замок багажника, 13, белый с черным, основной разъем, \"-\" "
                      u"2.0А")));
        add(Pin(u"1.о", 0x0F, 0, 9, true,
                U(u"выход на блокировку №1, 1, желтый, основной разъем, \"-\" 0.7А")));
        add(Relay(MR, 10));
        // With the siren option, pin 13.о (0x6F) moves from the trunk lock to the window lifts and
        // takes default 11 in place of the SRW relay.
        if (SirenOption)
            add(Pin(u"13.о", 0x6F, 2, 11, true,
                    U(u"выход на стеклоподъемники, 13, белый с черным, основной разъем, \"-\" "
                      u"2.0А")));
        else
            add(Relay(SRW, 11));
        add(Pin(u"14.о", 0xAE, 3, 12, true,
                U(u"выход на реле поддержки зажигания, 14, синий, основной разъем, \"+\" "
                  u"0.7А")));
        add(Pin(u"10.о", 0x2F, 11, 13, true,
                U(u"выход на реле стартера, 10, розовый, основной разъем, \"-\" 0.7А")));
        if (SirenOption) {
            add(Relay(MV1, 15));
            add(Relay(MV2, 16));
        } else {
            add(Relay(SRH1, 15));
            add(Relay(SRH2, 16));
        }
        add(Relay(SRA, 17));
        // With the siren option, SRW, SRH1 and SRH2 have given their defaults to pins or to MV1
        // and MV2, so they are appended here without defaults.
        if (SirenOption) lastRelays({SRW, SRH1, SRH2});
        lastRelays({SRI, SRT, SRS, SR21, SR22, SRD1, SRD2, SRL1, SRL2});
        break;
    }
    // Visible outputs get rows 1..n and hidden ones get 0. OutRowCount adds the header row.
    // Example: layout A without the siren option has 11 visible pins and 13 relays, so rows 1..24
    // and OutRowCount 25.
    int row = 0;
    for (auto &out : Outs)
        out->Row = out->Hidden ? 0 : ++row;
    OutRowCount = 1 + row;

    // Inputs follow the same scheme. Example: layout A has five visible inputs and the hidden pin
    // input, so rows 1..5 and InRowCount 6.
    auto in = [this](std::unique_ptr<TIn> i) { Ins.push_back(std::move(i)); };
    switch (layout) {
    case TLayout::A:
        in(In(u"4.о", 0x32, 13, 1, false, true, true, false, u"вход датчиков дверей"));
        in(In(u"5.о", 0x6A, 7, 2, true, true, false, false, u"вход датчика багажника"));
        in(In(u"2.о", 0x5A, 8, 3, true, true, false, false, u"вход датчика капота"));
        in(In(u"6.о", 0x7C, 12, 4, false, true, true, false, u"вход зажигания"));
        in(PinInput(0x22));
        in(In(u"7.о", 0x39, 15, 9, false, true, false, false, u"вход тахометра"));
        break;
    case TLayout::B:
        in(In(u"4.о", 0x24, 13, 1, false, true, false, false,
              u"вход датчиков дверей, 4, белый, основной разъем"));
        in(In(u"2.о", 0x44, 7, 2, false, true, false, false,
              u"вход датчика багажника, 2, зеленый, основной разъем"));
        // With the siren option, the hood sensor moves to the siren connector, where neither
        // polarity nor trigger can be chosen. The freed pin 5.о becomes the speed input with
        // default 9.
        if (SirenOption)
            in(In(u"4.с", 0xA1, 7, 3, false, false, false, false,
                  u"вход датчика капота, 4, зеленый, разъем сирены"));
        else
            in(In(u"5.о", 0x04, 8, 3, true, true, true, false,
                  u"вход датчика капота, 5, зеленый с серым, основной разъем"));
        in(In(u"3.о", 0x3C, 12, 4, false, true, false, false,
              u"вход зажигания, 3, фиолетовый, основной разъем"));
        in(PinInput(0xA4));
        if (SirenOption)
            in(In(u"5.о", 0x04, 8, 9, true, true, true, false,
                  u"вход спидометра, 5, зеленый с серым, основной разъем"));
        break;
    case TLayout::C:
        in(In(u"5.о", 0x04, 13, 1, false, true, false, false,
              u"вход датчиков дверей, 5, белый, основной разъем"));
        in(In(u"6.о", 0x24, 7, 2, false, true, false, false,
              u"вход датчика багажника, 6, зеленый, основной разъем"));
        if (SirenOption)
            in(In(u"4.с", 0xA1, 7, 3, false, false, false, false,
                  u"вход датчика капота, 4, зеленый, разъем сирены"));
        else
            in(In(u"2.о", 0x00, 8, 3, false, true, true, false,
                  u"вход датчика капота, 2, зеленый с серым, основной разъем"));
        in(In(u"7.о", 0x1C, 12, 4, false, true, false, false,
              u"вход зажигания, 7, фиолетовый, основной разъем"));
        in(PinInput(0x08));
        in(In(u"3.о", 0x20, 10, 7, false, true, false, false,
              u"вход датчика ПАРК, оранж. с серым, 3, основной разъем"));
        if (SirenOption)
            in(In(u"2.о", 0x00, 8, 0, false, true, true, false,
                  u"вход спидометра, 2, зеленый с серым, основной разъем"));
        // Across all three layouts, this is the only input with the engine-speed flag set.
        in(In(u"8.о", 0x3C, 15, 10, false, true, true, true,
              u"вход тахометра, красный с розовым, 8, основной разъем"));
        break;
    }
    row = 0;
    for (auto &i : Ins)
        i->Row = i->Hidden ? 0 : ++row;
    InRowCount = 1 + row;
    // LoadByte, StoreByte, RestoreByteDefault and AssignmentText all check this flag before they
    // act.
    Built = true;
}

// Row 0 is the header, and hidden outputs also carry row 0, so non-positive rows return null. The
// lookup is a linear search.
TOut *TPCB::OutputAtRow(int row) const
{
    if (row <= 0) return nullptr;
    for (const auto &out : Outs)
        if (!out->Hidden && out->Row == row) return out.get();
    return nullptr;
}

TIn *TPCB::InputAtRow(int row) const
{
    if (row <= 0) return nullptr;
    for (const auto &in : Ins)
        if (!in->Hidden && in->Row == row) return in.get();
    return nullptr;
}

// Returns the first output, in row order, whose code equals the byte. An unknown code gives null,
// and LoadOutput then leaves the function unassigned.
TOut *TPCB::OutputByCode(std::uint8_t code) const
{
    for (const auto &out : Outs)
        if (out->Code == code) return out.get();
    return nullptr;
}

// The trigger bit is always part of the mask, and the polarity bit only where polarity is
// selectable. Example: in layout A, a selectable input gets 0x88 and any other input gets 0x80.
std::uint8_t TPCB::OptionMask(const TIn &in) const
{
    return static_cast<std::uint8_t>(TriggerMask | (in.PolaritySelectable ? PolarityMask : 0));
}

// ---- functions -------------------------------------------------------------------------

bool TTask::CanAssign(const TOut *out) const
{
    // Available comes from UpdateAvailable. The layout rules are checked separately so that hints
    // can tell a layout refusal apart from an unavailable function.
    return Available && LayoutOffers(out);
}

bool TTask::LayoutOffers(const TOut *out) const
{
    // A function refused by the current layout, a missing output and a hidden output are all
    // refused.
    if (!LayoutAllowed || !out || out->Hidden) return false;
    if (Id == TaskPager && !out->PagerCapable) return false;
    if (Id == TaskStarter && out->IsVirtual) return false;
    return true;
}

bool TTaskIn::CanAssign(const TIn *in) const
{
    return Available && LayoutOffers(in);
}

bool TTaskIn::LayoutOffers(const TIn *in) const
{
    if (!LayoutAllowed || !in || in->Hidden) return false;
    if (Id == InTaskTacho && !in->TachoCapable) return false;
    if (Id == InTaskSpeed && !in->SpeedCapable) return false;
    return true;
}

// Only flash and external memory hold assignments. An address maps to task id address − base, for
// addresses strictly above the base and up to base + count, so the base address itself maps to
// nothing. Output addresses are tested first.
std::optional<TAssignmentByte> AssignmentAt(TMemoryLocation memory, int address)
{
    const bool flash = memory == mlFlash;
    if (!flash && memory != mlExt) return std::nullopt;
    const int outBase = flash ? FlashOutputBase : ExtOutputBase;
    const int inBase = flash ? FlashInputBase : ExtInputBase;
    if (address > outBase && address <= outBase + OutputTaskCount)
        return TAssignmentByte{false, address - outBase};
    if (address > inBase && address <= inBase + InputTaskCount)
        return TAssignmentByte{true, address - inBase};
    return std::nullopt;
}

// The inverse of AssignmentAt. Any memory other than flash gets the external base.
int OutputByteAddress(int taskId, TMemoryLocation memory)
{
    return (memory == mlFlash ? FlashOutputBase : ExtOutputBase) + taskId;
}

int InputByteAddress(int taskId, TMemoryLocation memory)
{
    return (memory == mlFlash ? FlashInputBase : ExtInputBase) + taskId;
}

// ---- model -----------------------------------------------------------------------------

TIoModel::TIoModel()
{
    // Shared by the two lambdas below. Visible output tasks take columns 1, 2, … in table order,
    // and the eight programs continue the count.
    int column = 0;
    auto addTask = [&](std::uint8_t id, const QString &caption, int image, bool available,
                       bool visible) {
        auto t = std::make_unique<TTask>();
        t->Id = id;
        t->Caption = caption;
        t->ImageIndex = image;
        t->Present = available;
        t->Visible = visible;
        // A hidden task gets column -2. TaskAtColumn also checks Visible, so such a task never
        // matches any column.
        t->Column = visible ? ++column : -2;
        // Each task points at this model's own board, which UpdateAvailable can consult.
        t->PCB = &pcb_;
        t->UpdateAvailable();
        tasks_.push_back(std::move(t));
    };
    for (const TTaskRow &r : OutputTaskRows)
        addTask(r.Id, U(r.Caption), r.Image, r.Available, r.Visible);
    // Programs take ids TaskProgram1 upward, with caption numbers 1..8 and image 0. They always
    // start present and visible.
    for (int k = 1; k <= 8; ++k)
        addTask(static_cast<std::uint8_t>(TaskProgram1 + k - 1), U(u"Программа №%1").arg(k), 0,
                true, true);

    // Columns 1 and 2 are reserved, so the first visible input function lands in column 3.
    column = 2; // columns 1 and 2 show polarity and trigger type
    for (const TTaskRow &r : InputTaskRows) {
        auto t = std::make_unique<TTaskIn>();
        t->Id = r.Id;
        t->Caption = U(r.Caption);
        t->ImageIndex = r.Image;
        t->Present = r.Available;
        t->Visible = r.Visible;
        t->Column = r.Visible ? ++column : -2;
        t->PCB = &pcb_;
        t->UpdateAvailable();
        tasksIn_.push_back(std::move(t));
    }
}

// A linear search by id that returns null for an unknown id. LoadConfig dereferences the result
// for fixed ids, which therefore must be in the tables.
TTask *TIoModel::Task(int id) const
{
    for (const auto &t : tasks_)
        if (t->Id == id) return t.get();
    return nullptr;
}

TTask *TIoModel::TaskAtColumn(int column) const
{
    for (const auto &t : tasks_)
        if (t->Visible && t->Column == column) return t.get();
    return nullptr;
}

TTaskIn *TIoModel::TaskIn(int id) const
{
    for (const auto &t : tasksIn_)
        if (t->Id == id) return t.get();
    return nullptr;
}

TTaskIn *TIoModel::TaskInAtColumn(int column) const
{
    for (const auto &t : tasksIn_)
        if (t->Visible && t->Column == column) return t.get();
    return nullptr;
}

// Returns the first match in table order followed by the programs. Other functions on the same
// output are not reported.
TTask *TIoModel::FirstTaskOn(const TOut *out) const
{
    if (!out) return nullptr;
    for (const auto &t : tasks_)
        if (t->Output == out) return t.get();
    return nullptr;
}

TTaskIn *TIoModel::FirstTaskOn(const TIn *in) const
{
    if (!in) return nullptr;
    for (const auto &t : tasksIn_)
        if (t->Input == in) return t.get();
    return nullptr;
}

// The steps run in this order: output links are cleared, OnBeforeRebuild is called, input links
// are cleared, and then the board is rebuilt. The clearing must come first because Build destroys
// the pins the links point at.
void TIoModel::LoadConfig(std::uint8_t value)
{
    // The lists are rebuilt: every link into them is dropped first.
    for (auto &t : tasks_)
        t->Output = nullptr;
    if (OnBeforeRebuild) OnBeforeRebuild();
    for (auto &t : tasksIn_)
        t->Input = nullptr;
    pcb_.SetConfig(value);
    // Layout B refuses the right-side, starter and engine-speed functions. The siren option
    // refuses the siren function. These flags feed LayoutOffers, and then every function's
    // availability is recomputed.
    Task(TaskRightSide)->LayoutAllowed = !pcb_.LayoutB;
    Task(TaskSiren)->LayoutAllowed = !pcb_.SirenOption;
    Task(TaskStarter)->LayoutAllowed = !pcb_.LayoutB;
    TaskIn(InTaskTacho)->LayoutAllowed = !pcb_.LayoutB;
    for (auto &t : tasks_)
        t->UpdateAvailable();
    for (auto &t : tasksIn_)
        t->UpdateAvailable();
    if (OnAfterRebuild) OnAfterRebuild();
}

TMemoryLocation TIoModel::AssignmentMemory() const
{
    // Layout A keeps its assignment bytes in flash, and layouts B and C keep them in external
    // memory. Bytes in the other memory are ignored.
    return pcb_.LayoutA ? mlFlash : mlExt;
}

// Returns false, changing nothing, when the memory is not the layout's, the board is not built
// yet, or the address holds no assignment. A read-only byte clears the function's present flag,
// which locks it against later edits.
bool TIoModel::LoadByte(TMemoryLocation memory, int address, std::uint8_t value, bool readOnly)
{
    if (memory != AssignmentMemory() || !pcb_.Built) return false;
    const auto a = AssignmentAt(memory, address);
    if (!a) return false;
    if (a->Input)
        LoadInput(TaskIn(a->TaskId), value, readOnly);
    else
        LoadOutput(Task(a->TaskId), value, readOnly);
    return true;
}

// Returns nullopt in the same cases in which LoadByte refuses. An address whose task id has no
// function stores the unassigned marker.
std::optional<std::uint8_t> TIoModel::StoreByte(TMemoryLocation memory, int address) const
{
    if (memory != AssignmentMemory() || !pcb_.Built) return std::nullopt;
    const auto a = AssignmentAt(memory, address);
    if (!a) return std::nullopt;
    return a->Input ? StoreInput(TaskIn(a->TaskId)) : StoreOutput(Task(a->TaskId));
}

bool TIoModel::RestoreByteDefault(TMemoryLocation memory, int address)
{
    if (memory != AssignmentMemory() || !pcb_.Built) return false;
    const auto a = AssignmentAt(memory, address);
    if (!a) return false;
    if (a->Input)
        RestoreInputDefault(TaskIn(a->TaskId));
    else
        RestoreOutputDefault(Task(a->TaskId));
    return true;
}

// Unlike LoadByte, the address is checked before the memory: an address outside both ranges gives
// "?", even in the other memory.
QString TIoModel::AssignmentText(TMemoryLocation memory, int address) const
{
    const auto a = AssignmentAt(memory, address);
    if (!a || !pcb_.Built) return QStringLiteral("?");
    if (memory != AssignmentMemory()) return U(u"не используется");
    if (a->Input) {
        const TTaskIn *task = TaskIn(a->TaskId);
        const TIn *in = task ? task->Input : nullptr;
        if (!in) return U(u"не назначен");
        // As the grid shows the row: the pin, its polarity and its trigger, also where the
        // board fixes them (drawn greyed there).
        return in->PinName + QStringLiteral(", ") + PolarityText(PolaritySet(*in)) +
               QStringLiteral(", ") + TriggerText(TriggerSet(*in));
    }
    const TTask *task = Task(a->TaskId);
    const TOut *out = task ? task->Output : nullptr;
    if (!out) return U(u"не назначен");
    // Layout A drives "9.о" and "1.о" both ways: the description tells the two rows apart.
    const bool shared = std::any_of(pcb_.Outs.begin(), pcb_.Outs.end(), [out](const auto &o) {
        return o.get() != out && o->PinName == out->PinName;
    });
    return shared ? QStringLiteral("%1 (%2)").arg(out->PinName, out->Description.trimmed())
                  : out->PinName;
}

// An output can carry several functions, so the function is removed from the output's list as well
// as losing its own link.
void TIoModel::Detach(TTask *task)
{
    if (task->Output) Erase(task->Output->Tasks, task);
    task->Output = nullptr;
}

// An input keeps a single back-link, which another function may already have taken over. It is
// cleared only if it still names this function.
void TIoModel::Detach(TTaskIn *task)
{
    if (task->Input && task->Input->Task == task) task->Input->Task = nullptr;
    task->Input = nullptr;
}

// Sets both directions of the link. A function that held the input before keeps its own Input
// pointer, and each caller deals with that.
void TIoModel::Link(TTaskIn *task, TIn *in)
{
    task->Input = in;
    in->Task = task;
}

void TIoModel::LoadOutput(TTask *task, std::uint8_t value, bool readOnly)
{
    if (!task) return;
    Detach(task);
    // A code that matches no output of the current layout leaves the function unassigned.
    if (value != OutputUnassigned) {
        if (TOut *out = pcb_.OutputByCode(value)) {
            task->Output = out;
            out->Tasks.push_back(task);
        }
    }
    // Present is set from readOnly on every load, so a later writable load unlocks the function
    // again.
    task->Present = !readOnly;
    task->UpdateAvailable();
}

std::uint8_t TIoModel::StoreOutput(const TTask *task) const
{
    return task && task->Output ? task->Output->Code : OutputUnassigned;
}

// If two functions' bytes name the same input, both point at it, and the input's back-link names
// the one loaded last.
void TIoModel::LoadInput(TTaskIn *task, std::uint8_t value, bool readOnly)
{
    if (!task) return;
    Detach(task);
    if (value != InputUnassigned) {
        for (auto &in : pcb_.Ins) {
            const std::uint8_t m = pcb_.OptionMask(*in);
            // The codes are compared with the option bits forced on, so polarity and trigger are
            // ignored. Example: in layout A with mask 0x88, a stored 0xE2 and the trunk input 0x6A
            // both give 0xEA, and the input takes the code 0xE2. The first input in list order
            // that matches wins.
            if ((in->Code | m) == (value | m)) {
                in->Code = value; // the stored polarity and trigger bits are taken over
                Link(task, in.get());
                break;
            }
        }
    }
    task->Present = !readOnly;
    task->UpdateAvailable();
}

std::uint8_t TIoModel::StoreInput(const TTaskIn *task) const
{
    return task && task->Input ? task->Input->Code : InputUnassigned;
}

void TIoModel::ToggleOutput(TTask *task, TOut *out, bool exclusive)
{
    if (!task || !task->CanAssign(out)) return;
    // Toggling a function on the output it already holds removes it.
    if (task->Output == out) {
        Detach(task);
        return;
    }
    // A function the main unit locks (its present flag clear) stays where it is.
    if (exclusive) {
        // The list is iterated through a copy because Detach erases entries from out->Tasks during
        // the loop.
        for (TTask *other : std::vector<TTask *>(out->Tasks))
            if (other->Present) Detach(other);
    }
    Detach(task);
    task->Output = out;
    out->Tasks.push_back(task);
    if (pcb_.LayoutA) {
        // "9.о" and "1.о" each have a "+" and a "-" row: one drive of the pin at a time.
        int pairRow = 0;
        // Build puts each "+" row directly above its "-" row. Example: 0xAC sits in row 3, so
        // choosing it clears the present functions in row 4 (0x6C), and choosing 0x6C clears those
        // in row 3.
        if (out->Code == 0xAC || out->Code == 0x8B)
            pairRow = out->Row + 1;
        else if (out->Code == 0x6C || out->Code == 0x89)
            pairRow = out->Row - 1;
        if (TOut *pair = pcb_.OutputAtRow(pairRow)) {
            for (TTask *other : std::vector<TTask *>(pair->Tasks))
                if (other->Present) Detach(other);
        }
    }
}

void TIoModel::UnassignOutput(TTask *task, TOut *out)
{
    // Acts only when the function is unlocked and actually on this output. A function on any other
    // output keeps it.
    if (!task || !task->Present || !out || task->Output != out) return;
    Detach(task);
}

// The function's own present flag is not checked here; the Alone and row variants check it. The
// target is the first output whose default is this function. If there is none, the function is
// simply left unassigned. Locked functions stay on the target and share it.
void TIoModel::RestoreOutputDefault(TTask *task)
{
    if (!task) return;
    Detach(task);
    TOut *target = nullptr;
    for (auto &out : pcb_.Outs)
        if (out->DefaultTask == task->Id) {
            target = out.get();
            break;
        }
    if (!target) return;
    for (TTask *other : std::vector<TTask *>(target->Tasks))
        if (other->Present) Detach(other);
    task->Output = target;
    target->Tasks.push_back(task);
}

void TIoModel::RestoreOutputDefaultAlone(TTask *task)
{
    // A locked function is left untouched.
    if (!task || !task->Present) return;
    RestoreOutputDefault(task);
    if (TOut *out = task->Output) {
        for (TTask *other : std::vector<TTask *>(out->Tasks))
            if (other != task && other->Present) Detach(other);
    }
}

void TIoModel::RestoreOutputRow(TOut *out)
{
    if (!out || out->Hidden) return;
    // A default task of 0 names no function. Such a row only loses its unlocked functions.
    TTask *task = out->DefaultTask ? Task(out->DefaultTask) : nullptr;
    if (task && task->Present) RestoreOutputDefault(task);
    // Whether or not a default function was restored, every other unlocked function leaves this
    // row. Locked ones stay.
    for (TTask *other : std::vector<TTask *>(out->Tasks))
        if (other != task && other->Present) Detach(other);
}

// Pass the function being edited as except, so that its own locked state does not block it.
bool TIoModel::HoldsLocked(const TIn *in, const TTaskIn *except) const
{
    if (!in) return false;
    for (const auto &task : tasksIn_)
        if (task.get() != except && task->Input == in && !task->Present) return true;
    return false;
}

// Door and ignition must always keep an input. A locked function stays, and if no row qualifies
// the function keeps its current input.
void TIoModel::MoveOn(TTaskIn *task, int fromRow)
{
    if (!task->Present) return;
    TIn *from = task->Input;
    const int rows = pcb_.InRowCount - 1;
    for (int step = 1; step < rows; ++step) {
        // Visits each other visible row once, wrapping around after the last one. Example: with
        // rows = 5 and fromRow 4, the rows tried are 5, 1, 2 and 3.
        const int row = (fromRow - 1 + step) % rows + 1;
        TIn *in = pcb_.InputAtRow(row);
        // Rows held by a locked function are skipped, as are rows held by door or ignition. Any
        // other function found on the chosen row loses it.
        if (!in || HoldsLocked(in)) continue;
        TTaskIn *there = FirstTaskOn(in);
        if (there && (there->Id == InTaskDoor || there->Id == InTaskIgnition)) continue;
        if (there) Detach(there);
        // Drops the old input's back-link before linking, but only if it still names this
        // function.
        if (from && from->Task == task) from->Task = nullptr;
        Link(task, in);
        return;
    }
    // No other input is free of door and ignition: the function keeps its input.
}

// The return value tells the caller that the main unit must be restarted. Every refusal, removal
// or plain move returns false.
bool TIoModel::ToggleInput(TTaskIn *task, TIn *in)
{
    // An input holds one function: one the main unit locks keeps it.
    if (!task || !task->CanAssign(in) || HoldsLocked(in, task)) return false;
    // Door and ignition cannot be toggled off their input; toggling them again goes on to the
    // steps below.
    if (task->Input == in && task->Id != InTaskDoor && task->Id != InTaskIgnition) {
        Detach(task);
        return false;
    }
    // This is the first function found on the input, in table order. It can be the toggled
    // function itself, in which case a door or ignition function moves on from this row.
    TTaskIn *previous = FirstTaskOn(in);
    if (task->Input && task->Input != in && task->Input->Task == task) task->Input->Task = nullptr;
    Link(task, in);
    // Link has already overwritten the input's back-link. Door or ignition is moved to another
    // row. Any other previous function just loses its link.
    if (previous) {
        if (previous->Id == InTaskDoor || previous->Id == InTaskIgnition)
            MoveOn(previous, in->Row);
        else if (previous != task)
            previous->Input = nullptr;
    }
    // A speed or engine-speed input on a pin that also serves another purpose works only after
    // the main unit restarts. The pin is compared without its option bits.
    TTaskIn *assigned = in->Task;
    if (!assigned) return false;
    // The option bits are removed, so only the pin is compared. Example: layout B's 5.о with
    // polarity set, 0x14 & ~0x12, gives 0x04, and layout C's 8.о with trigger set, 0x3E & ~0x02,
    // gives 0x3C.
    const std::uint8_t pin = static_cast<std::uint8_t>(in->Code & ~pcb_.OptionMask(*in));
    if (pcb_.LayoutB && assigned->Id == InTaskSpeed && pin == 0x04) return true;
    if (!pcb_.LayoutA && !pcb_.LayoutB &&
        (assigned->Id == InTaskCharge || assigned->Id == InTaskSpeed ||
         assigned->Id == InTaskTacho) &&
        pin == 0x3C)
        return true;
    return false;
}

void TIoModel::UnassignInput(TTaskIn *task, TIn *in)
{
    // Only an existing link is undone: a function at another input keeps it.
    if (!task || !task->Present || !in || task->Input != in) return;
    Detach(task);
}

// A locked function is not refused here. Only a lock held by another function on the default input
// stops the move.
void TIoModel::RestoreInputDefault(TTaskIn *task)
{
    if (!task) return;
    for (auto &in : pcb_.Ins) {
        if (in->DefaultTask != task->Id) continue;
        // The default input is held by a function the main unit locks: nothing moves.
        if (HoldsLocked(in.get(), task)) return;
        Detach(task);
        Link(task, in.get());
        // The trigger bit and, where selectable, the polarity bit are cleared. Example: layout A's
        // trunk input at 0xEA becomes 0xEA & ~0x88 = 0x62.
        std::uint8_t clear = pcb_.TriggerMask;
        if (in->PolaritySelectable) clear |= pcb_.PolarityMask;
        in->Code = static_cast<std::uint8_t>(in->Code & ~clear);
        return;
    }
    // If no input has this function as its default, the function ends up unassigned.
    Detach(task);
}

// Unlocked functions sharing this function's input leave: door and ignition move to another row,
// and the others lose their link. Locked functions keep pointing here. Finally the input's
// back-link names this function.
void TIoModel::TakeOthersOff(TTaskIn *task)
{
    TIn *in = task->Input;
    if (!in) return;
    for (auto &other : tasksIn_) {
        if (other.get() == task || other->Input != in || !other->Present) continue;
        if (other->Id == InTaskDoor || other->Id == InTaskIgnition)
            MoveOn(other.get(), in->Row);
        else
            other->Input = nullptr;
    }
    in->Task = task;
}

void TIoModel::RestoreInputDefaultAlone(TTaskIn *task)
{
    // A locked function is left untouched.
    if (!task || !task->Present) return;
    RestoreInputDefault(task);
    TakeOthersOff(task);
}

void TIoModel::RestoreInputRow(TIn *in)
{
    // A row whose function the main unit locks stays as it is.
    if (!in || in->Hidden || HoldsLocked(in)) return;
    TTaskIn *task = in->DefaultTask ? TaskIn(in->DefaultTask) : nullptr;
    if (task) {
        RestoreInputDefault(task);
        // The default function may have landed on another row, for example because its default
        // input is elsewhere. In that case this row is emptied as if it had no default.
        if (task->Input == in) {
            TakeOthersOff(task);
            return;
        }
    }
    // No default function for this row: the row is emptied, door and ignition move on.
    for (auto &other : tasksIn_) {
        if (other->Input != in) continue;
        if (other->Id == InTaskDoor || other->Id == InTaskIgnition)
            MoveOn(other.get(), in->Row);
        else
            other->Input = nullptr;
    }
    // MoveOn or a cleared link can leave a back-link naming a function that has left this input.
    // Such a link is dropped.
    if (in->Task && in->Task->Input != in) in->Task = nullptr;
}

void TIoModel::TogglePolarity(TIn *in)
{
    // Flips the layout's polarity bit, but only on inputs where polarity is selectable.
    if (in && in->PolaritySelectable) in->Code ^= pcb_.PolarityMask;
}

void TIoModel::ToggleTrigger(TIn *in)
{
    // Flips the layout's trigger bit without checking TriggerSelectable.
    if (in) in->Code ^= pcb_.TriggerMask;
}

// The tests run in a fixed order: the current assignment, then the refusal, then whether the cell
// is free. Free means the function has no output yet or the output has no function.
TIoModel::TMark TIoModel::OutputMark(int row, int column) const
{
    const TTask *task = TaskAtColumn(column);
    const TOut *out = pcb_.OutputAtRow(row);
    if (!task || !out) return TMark::None;
    // What the memory holds is shown, even where the rules would not let the user put it.
    if (task->Output == out) return TMark::Assigned;
    if (!task->CanAssign(out)) return TMark::NotAllowed;
    if (!task->Output || out->Tasks.empty()) return TMark::Free;
    return TMark::None;
}

// The same order as OutputMark, except that the input side tests the single back-link instead of a
// list.
TIoModel::TMark TIoModel::InputMark(int row, int column) const
{
    const TTaskIn *task = TaskInAtColumn(column);
    const TIn *in = pcb_.InputAtRow(row);
    if (!task || !in) return TMark::None;
    if (task->Input == in) return TMark::Assigned;
    if (!task->CanAssign(in)) return TMark::NotAllowed;
    if (!task->Input || !in->Task) return TMark::Free;
    return TMark::None;
}

// Row 0 holds column captions. An unavailable program adds the absent-program note. Column 0 holds
// the output's description.
QString TIoModel::OutputHint(int row, int column) const
{
    if (row == 0) {
        const TTask *task = column > 0 ? TaskAtColumn(column) : nullptr;
        if (!task) return {};
        if (IsProgram(*task) && !task->Available)
            return task->Caption + QLatin1Char(' ') + ProgramAbsentText();
        return task->Caption;
    }
    const TOut *out = pcb_.OutputAtRow(row);
    if (!out) return {};
    if (column == 0) return out->Description;
    const TTask *task = TaskAtColumn(column);
    // A function with no output gives no hint for any of its cells.
    if (!task || !task->Output) return {};
    if (task->Output == out) {
        const QString text = QStringLiteral("%1 => %2").arg(task->Caption, out->Description);
        // A link loaded from memory can break the layout's rules, so the hint adds the not-offered
        // note.
        return task->LayoutOffers(out) ? text : text + QLatin1Char(' ') + NotOfferedText();
    }
    if (task->CanAssign(out)) return QStringLiteral("%1 (%2)").arg(task->Caption, out->Description);
    return {};
}

// Row 0 names the polarity and trigger columns, then the function captions from column 3 on. In
// data rows, columns 1 and 2 describe the input's current bits.
QString TIoModel::InputHint(int row, int column) const
{
    if (row == 0) {
        if (column == 1) return U(u"Полярность");
        if (column == 2) return U(u"Тип срабатывания");
        const TTaskIn *task = column > 2 ? TaskInAtColumn(column) : nullptr;
        return task ? task->Caption : QString();
    }
    const TIn *in = pcb_.InputAtRow(row);
    if (!in) return {};
    if (column == 0) return in->Description;
    if (column == 1) return PolarityText(PolaritySet(*in));
    if (column == 2) return TriggerText(TriggerSet(*in));
    const TTaskIn *task = TaskInAtColumn(column);
    if (!task || !task->Input) return {};
    if (task->Input == in) {
        const QString text = QStringLiteral("%1 => %2").arg(task->Caption, in->Description);
        return task->LayoutOffers(in) ? text : text + QLatin1Char(' ') + NotOfferedText();
    }
    if (task->CanAssign(in)) return QStringLiteral("%1 (%2)").arg(task->Caption, in->Description);
    return {};
}

// The range includes both ends, so it covers exactly the ids the constructor gives the eight
// programs.
bool IsProgram(const TTask &task)
{
    return task.Id >= TaskProgram1 && task.Id <= TaskProgram8;
}

QString NotOfferedText()
{
    return U(u"(эта плата не предусматривает такого назначения)");
}

QString ProgramAbsentText()
{
    return U(u"(в этом главном модуле такой программы нет, настройка недоступна)");
}

// A set bit reads as positive polarity, and a clear bit as negative.
QString PolarityText(bool set)
{
    return set ? U(u"положительный") : U(u"отрицательный");
}

// A set bit means the input triggers on opening, and a clear bit means it triggers on closing.
QString TriggerText(bool set)
{
    return set ? U(u"при размыкании") : U(u"при замыкании");
}

} // namespace korvan::io
