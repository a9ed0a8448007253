#include "logswitches.h"

#include <cstring>

namespace korvan {

namespace {

// Everything a module at this address sends or receives.
std::vector<TFilterData> Traffic(std::uint8_t address)
{
    return {TFilterData::BySource(address), TFilterData::ByDestination(address)};
}

TFilterData Inverted(TFilterData filter)
{
    filter.DataInvert = true;
    return filter;
}

// The main unit's own broadcasts and what is broadcast to it, but not its input and output
// reports (command 3) nor its mode reports (command 7).
std::vector<TFilterData> SystemFilters()
{
    static const std::uint8_t cmds[] = {3, 7};
    static const std::uint8_t srcs[] = {AddrMain, AddrBroadcast};
    static const std::uint8_t dsts[] = {AddrBroadcast, AddrMain};
    return {TFilterData::Lists(cmds, srcs, dsts)};
}

// Output reports: the main unit's with bit 6 set, the validator's with bit 7 clear.
std::vector<TFilterData> OutputFilters()
{
    return {TFilterData::BySourceCommand(AddrMain, 3, 0x40),
            Inverted(TFilterData::BySourceCommand(AddrValidator, 3, 0x80))};
}

// Input reports: the main unit's with bit 6 clear, the validator's with bit 7 set.
std::vector<TFilterData> InputFilters()
{
    return {Inverted(TFilterData::BySourceCommand(AddrMain, 3, 0x40)),
            TFilterData::BySourceCommand(AddrValidator, 3, 0x80)};
}

const TLogSwitch switches[] = {
    {"aMW", u"Микроволновый датчик", u"Фильтр обмена с микроволновым датчиком", nullptr, u"МВ",
     [] { return Traffic(AddrMicrowave1); }},
    {"aMW2", u"Микроволновый датчик 2", u"2-ой микроволновый датчик", nullptr, u"МВ2",
     [] { return Traffic(AddrMicrowave2); }},
    {"aShock", u"Датчик удара", u"Датчик удара", nullptr, u"ДУ", [] { return Traffic(AddrShock); }},
    {"aTilt", u"Фильтр датчика наклона", u"Датчик наклона", nullptr, u"ДН",
     [] { return Traffic(AddrTilt); }},
    {"AGsm", u"AGsm", u"GSM-устройство", u"Модуль  GSM", u"GSM", [] { return Traffic(AddrGSM); }},
    {"aSlave", u"aSlave", u"Slave-модуль", u"Slave модуль", u"SL",
     [] { return Traffic(AddrSlave); }},
    {"aSystem", u"Главный модуль", u"Система (без входов и выходов)", nullptr, u"ГМ",
     SystemFilters},
    {"aSysOuts", u"Выходы системы", u"Выходы системы", nullptr, u"Вых", OutputFilters},
    {"aSysIn", u"Входы системы", u"Входы системы", nullptr, u"Вх", InputFilters},
    {"aTXRcvFailed", u"Брелки", u"Брелки и метки", nullptr, u"Бр",
     [] {
         return std::vector<TFilterData>{
             TFilterData::BySourceDestinationCommand(AddrMain, AddrPC, 112, 0)};
     }},
    {"aExceptions", u"Сообщения программы", u"Фильтр сообщений программы Korvan", nullptr, u"!",
     [] { return std::vector<TFilterData>{TFilterData::BySource(0)}; }},
};

} // namespace

std::span<const TLogSwitch> LogSwitches()
{
    return switches;
}

const TLogSwitch *FindLogSwitch(const char *name)
{
    for (const TLogSwitch &s : switches) {
        if (std::strcmp(s.Name, name) == 0) return &s;
    }
    return nullptr;
}

} // namespace korvan
