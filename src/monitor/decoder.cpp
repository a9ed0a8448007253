/*
 * Turns one logged bus record into a line "source->destination: text". The wording is chosen by
 * destination, then source, command and data bytes, and the command and data bytes are shown in
 * hex when no wording fits. TDecodeState carries the last broadcast mode between records, so the
 * diagnostics that follow a leaving of the car-service mode are read as counts. DecodeNext decodes
 * and then follows the record; Advance changes the state the same way without building text.
 */
#include "decoder.h"

#include <algorithm>
#include <optional>

#include "buslink/lannodes.h"
#include "cp1251.h"
#include "decodertables.h"

namespace korvan {

namespace {

using TText = std::optional<QString>; // no value: show the raw form

QString Str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QString Hex(unsigned value)
{
    return QString::number(value, 16).toUpper();
}

// Always two upper-case digits, so 0x05 gives "05", where Hex would give "5".
void AppendHex2(QString &s, std::uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    s += QLatin1Char(digits[value >> 4]);
    s += QLatin1Char(digits[value & 15]);
}

bool Bit(std::uint8_t value, int bit)
{
    return (value >> bit) & 1;
}

// Any address in the inclusive range AddrShock..AddrTilt counts as a sensor destination.
bool IsSensor(int address)
{
    return address >= AddrShock && address <= AddrTilt;
}

// Command 3 from the main unit: an input, or an output of an algorithm (bit 6).
QString MainInputOutput(std::uint8_t d0)
{
    // Bit 7 is on/off and the low five bits index the name: d0 = 0xC3 gives an enabled algorithm
    // output 3.
    if (Bit(d0, 6)) {
        return Str(Bit(d0, 7) ? u"Включен" : u"Выключен") + Str(u" выход алгоритма \"") +
               AlgorithmOutputName(d0 & 31) + QLatin1Char('"');
    }
    return MainInputText(d0 & 31, Bit(d0, 7));
}

QString SleepText(std::uint8_t d0, bool latinC)
{
    if (Bit(d0, 7)) return Str(u"Режим активной работы");
    // The module's own answer spells the word with a Latin c; the broadcast does not.
    return latinC ? Str(u"Режим энергосбережения (cпящий)")
                  : Str(u"Режим энергосбережения (спящий)");
}

// The validator's output and input changes, as the validator page records them.
TText ValidatorText(std::uint8_t d0, std::uint8_t d1, std::uint8_t d2)
{
    // Gives the digit when that bit of d1 is set, '-' otherwise.
    const auto mark = [d1](int bit, char digit) {
        return Bit(d1, bit) ? QLatin1Char(digit) : QLatin1Char('-');
    };
    QString s;
    // Inputs 1..4 come from d1 bits 3..0 in that reversed order: d1 = 0x09 gives "1--4".
    if (Bit(d2, 0) && Bit(d0, 7)) {
        s = Str(u"Вход  (");
        s += mark(3, '1');
        s += mark(2, '2');
        s += mark(1, '3');
        s += mark(0, '4');
    } else if (Bit(d2, 0)) {
        s = Str(u"Выход  (");
        s += mark(4, '1');
        s += mark(5, '2');
    } else if (Bit(d2, 1) || Bit(d2, 2)) {
        s = Str(Bit(d2, 1) ? u"Аналоговый Вход 1 (" : u"Аналоговый Вход 2 (");
        for (int bit = 0; bit < 8; ++bit)
            s += mark(bit, char('1' + bit));
    } else {
        // No known flag in d2, so the caller shows the raw bytes.
        return std::nullopt;
    }
    s += Str(u")  активен");
    return s;
}

QString TiltText(std::uint8_t d0)
{
    if (d0 == 0) return Str(u"состояние зафиксировано");
    QString s;
    // Either crash bit replaces the tilt and motion wording entirely; within each pair the lower
    // bit wins.
    if (Bit(d0, 4) || Bit(d0, 5)) {
        if (Bit(d0, 4)) s += Str(u"АВАРИЯ - боковой удар, ");
        if (Bit(d0, 5)) s += Str(u"АВАРИЯ - продольный удар");
    } else {
        if (Bit(d0, 0))
            s += Str(u"боковой наклон, ");
        else if (Bit(d0, 1))
            s += Str(u"наклон вперед/назад, ");
        if (Bit(d0, 2))
            s += Str(u"боковое движение, ");
        else if (Bit(d0, 3))
            s += Str(u"продольное движение, ");
    }
    // Bit 7 speaks only when no other bit produced text.
    if (s.isEmpty() && Bit(d0, 7)) s = Str(u"нет состояния покоя");
    return s;
}

QString Sensitivity(std::uint8_t d0)
{
    // Each nibble is inverted against 16: d0 = 0x3A gives alarm 13 and warning 6.
    return Str(u"Чувств. [%1 - тревога, %2 - предупр]").arg(16 - (d0 >> 4)).arg(16 - (d0 & 15));
}

QString ModeReport(std::uint8_t d0, TDecodeState &state)
{
    QString s = Str(u"Режим <") + ModeName7(d0 & 63) + Str(u"> [");
    s += Str(Bit(d0, 7) ? u"метка опознана, " : u"метка не опознана, ");
    s += Str(Bit(d0, 6) ? u"иммобилайзер включен" : u"иммобилайзер выключен");
    s += QLatin1Char(']');
    // Leaving the car-service mode for disarmed: the diagnostics that follow are the counts.
    state.ServiceExit = (d0 & 63) == 0 && (state.LastMode & 63) == 5;
    return s;
}

QString Diagnostics(std::uint8_t d0, bool secondList, TDecodeState &state)
{
    QString s;
    // The units digit is the first count and the rest the second: 23 gives 3 and 2. The flag
    // serves one diagnostics record only, since it is cleared below either way.
    if (state.ServiceExit) {
        s = Str(u"Количество брелков: %1; меток: %2").arg(d0 % 10).arg(d0 / 10);
    } else {
        s = Str(u"Диагностика при снятии: \"") + (secondList ? EventList2(d0) : EventList1(d0)) +
            QLatin1Char('"');
    }
    state.ServiceExit = false;
    return s;
}

TText Broadcast(const TLogData &r, TDecodeState &state)
{
    const std::uint8_t d0 = r.DataByte(0);
    const std::uint8_t d1 = r.DataByte(1);
    switch (r.Cmd) {
    case 0:
        return EventList1(d0);
    case 2:
        return Str(u"Событие \"") + MainEventName(d0) + QLatin1Char('"');
    case 3:
        switch (r.Src) {
        case AddrMain:
            return MainInputOutput(d0);
        case AddrGSM:
            return SleepText(d0, false);
        case AddrValidator:
            return ValidatorText(d0, d1, r.DataByte(2));
        case AddrShock:
        case AddrMicrowave1:
        case AddrMicrowave2:
            // The top two bits of d0 pick the zone text.
            return SensorZoneText(d0 >> 6);
        case AddrTilt:
            return TiltText(d0);
        default:
            return std::nullopt;
        }
    case 4:
        if (r.Src == AddrSlave || r.Src == AddrValidator)
            return Str(u"Обучение событию \"%1\" закончено").arg(d0);
        return std::nullopt;
    case 5:
        return Str(u"Выполнить команду управления № %1").arg(d0);
    case 7:
        return ModeReport(d0, state);
    case 9:
        // Any d0 other than 1 means the network was found; with d0 = 1 a nonzero d1 is shown in
        // brackets.
        if (d0 != 1) return Str(u"Сеть GSM найдена");
        if (d1 != 0) return Str(u"Продолжает отсутствовать покрытие сети GSM [%1]").arg(d1);
        return Str(u"Отсутствует покрытие сети GSM");
    case 11:
        return Str(u"Режим <") + ModeName11(d0 & 63) + QLatin1Char('>');
    case 118:
        return EventList2(d0);
    default:
        // Commands 96..112 reach here only when no case above matched them.
        if (r.Cmd >= 96 && r.Cmd <= 112) return ControlCommandText(r.Cmd);
        return std::nullopt;
    }
}

TText FromMainToPC(const TLogData &r, TDecodeState &state)
{
    const std::uint8_t d0 = r.DataByte(0);
    switch (r.Cmd) {
    case 0:
        return Str(u"рестарт процессора (%1)").arg(Hex(d0));
    case 3:
        return MainInputOutput(d0);
    case 112:
        // Bits are tested from 7 down, and the first set one wins.
        if (Bit(d0, 7)) return Str(u"Брелок не зарегестрирован в системе");
        if (Bit(d0, 6)) return Str(u"Потеря синхронизации брелка");
        if (Bit(d0, 5)) return Str(u"Невозможно выполнить команду брелка");
        if (Bit(d0, 4)) return Str(u"Брелок неисправен");
        return std::nullopt;
    case 115:
        return Diagnostics(d0, false, state);
    case 116: {
        // Day is byte 2 plus one, month is (low nibble of byte 3 plus one) mod 16, year is 2003
        // plus the high nibble, hour is byte 1 and minute is byte 0: d3 = 0x21 gives month 02 and
        // a year offset of 2.
        const std::uint8_t d3 = r.DataByte(3);
        QString s = Str(u"Время системы: ");
        s += QStringLiteral("%1.%2.%3, %4:%5")
                 .arg(r.DataByte(2) + 1, 2, 10, QLatin1Char('0'))
                 .arg((d3 + 1) % 16, 2, 10, QLatin1Char('0'))
                 .arg(2003 + (d3 >> 4), 2, 10, QLatin1Char('0'))
                 .arg(r.DataByte(1), 2, 10, QLatin1Char('0'))
                 .arg(d0, 2, 10, QLatin1Char('0'));
        return s;
    }
    case 120:
        return Diagnostics(d0, true, state);
    default:
        return std::nullopt;
    }
}

TText FromGsmToPC(const TLogData &r)
{
    const std::uint8_t d0 = r.DataByte(0);
    const std::uint8_t d1 = r.DataByte(1);
    switch (r.Cmd) {
    case 0:
        return Str(u"рестарт процессора (%1)").arg(Hex(d0));
    case 3:
        return SleepText(d0, true);
    case 37:
        return GsmEventText(d0);
    case 39:
        return GsmStateText(d0);
    case 41:
        // The byte is read as a code-page-1251 character, so a DTMF key shows as its symbol.
        return Str(u"DTMF = ") + Cp1251Char(d0);
    case 45:
        // d0 is the low byte and d1 the high one: 0x10, 0x02 give 528.
        return GsmIndicationText(d0 + 256 * d1);
    case 46:
        // The bytes are compared with the character '1' (0x31), not with the number 1.
        return Str(u"определение номера входящего звонка: %1, %2")
            .arg(Str(d0 == '1' ? u"включено" : u"выключено"),
                 Str(d1 == '1' ? u"доступно" : u"не доступно"));
    case 47:
        switch (d0) {
        case 0:
            return Str(u"Выключить сервисное устройство");
        case 1:
            return Str(u"Включить сервисное устройство");
        case 2:
            return Str(u"Сервисное устройство включено");
        case 3:
            return Str(u"Не удалось включить сервисное устройство");
        default:
            return std::nullopt;
        }
    case 69:
        if (d0 == 0) return Str(u"Выключен принудительный заряд батареи");
        if (d0 == 1) return Str(u"Включён принудительный заряд батареи");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

TText ToPC(const TLogData &r, TDecodeState &state)
{
    switch (r.Src) {
    case AddrMain:
        return FromMainToPC(r, state);
    case AddrGSM:
        return FromGsmToPC(r);
    case AddrSlave:
    case AddrValidator:
        if (r.Cmd == 0) return Str(u"рестарт процессора");
        if (r.Cmd == 112) {
            // 255 means cancelled; any other value is the event number.
            if (r.DataByte(0) == 255) return Str(u"Обучение отменено");
            return Str(u"Обучение событию \"%1\" начато").arg(r.DataByte(0));
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

TText ToSensor(const TLogData &r)
{
    const std::uint8_t d0 = r.DataByte(0);
    switch (r.Cmd) {
    case 0:
        // A shock-sensor destination selects the form that skips bits 2 and 3 of the mode.
        return Str(u"Режим") + Str(u" [") + SensorModeText(d0, r.Dst == AddrShock) +
               QLatin1Char(']');
    case 3:
        return Str(u"запрос наличия");
    case 120:
        return Sensitivity(d0);
    case 121:
        // Bits 4..6 give the melody and the low nibble the count: d0 = 0x25 gives "#2 * 5".
        return Str(u"проиграть мелодию #%1").arg((d0 >> 4) & 7) +
               QStringLiteral(" * %1").arg(d0 & 15);
    default:
        return std::nullopt;
    }
}

TText MessageText(const TLogData &r, TDecodeState &state)
{
    if (r.Cmd == 1) {
        // Command 1 is settled here for every destination, before the destination dispatch below;
        // anything other than these two requests reads as a presence answer.
        if (r.Dst == AddrBroadcast && r.IsRequest) return Str(u"опрос устройств");
        if ((r.Dst == AddrGSM || r.Dst == AddrSlave || r.Dst == AddrTilt) && r.IsRequest)
            return Str(u"Запрос наличия");
        return Str(u"устройство присутствует");
    }
    // The output number is printed one-based: data byte 0 gives "#1".
    if ((r.Dst == AddrGSM || (r.Dst >= 7 && r.Dst <= 11)) && (r.Cmd == 51 || r.Cmd == 52)) {
        return Str(r.Cmd == 51 ? u"Включить выход #%1" : u"Выключить выход #%1")
            .arg(r.DataByte(0) + 1);
    }
    if (r.Dst == AddrBroadcast) return Broadcast(r, state);
    if (r.Dst == AddrPC) return ToPC(r, state);
    if (r.Dst == AddrMain) {
        if (r.Src == AddrShock || r.Src == AddrMicrowave1 || r.Src == AddrMicrowave2) {
            if (r.Cmd == 3) return Str(u"Устройство присутствует ");
            if (r.Cmd == 120) return Sensitivity(r.DataByte(0));
        }
        return std::nullopt;
    }
    if (IsSensor(r.Dst)) return ToSensor(r);
    return std::nullopt;
}

} // namespace

void TDecodeState::Follow(const TLanMsg &msg)
{
    // Only the broadcast mode byte is remembered; ServiceExit is left as ModeReport set it during
    // Decode.
    if (msg.Dst == AddrBroadcast && msg.Cmd == 7) LastMode = msg.DataLen > 0 ? msg.Data[0] : 0;
}

void TDecodeState::Advance(const TLanMsg &msg)
{
    // Records with source 0 carry prepared text, not a message, so they change nothing.
    if (msg.Src == 0) return;
    const std::uint8_t d0 = msg.DataLen > 0 ? msg.Data[0] : 0;
    // Decode plus Follow would compare the new mode with the old LastMode and then store it; this
    // does both in that order.
    if (msg.Dst == AddrBroadcast && msg.Cmd == 7) {
        // As ModeReport leaves it, then followed.
        ServiceExit = (d0 & 63) == 0 && (LastMode & 63) == 5;
        LastMode = d0;
    } else if (msg.Src == AddrMain && msg.Dst == AddrPC && (msg.Cmd == 115 || msg.Cmd == 120)) {
        // As Diagnostics leaves it.
        ServiceExit = false;
    }
}

QString RawText(const TLanMsg &msg)
{
    // DataLen is clamped so Data is never read past LanMaxData. The reserve counts 5 for two
    // digits, " <" and '>', plus 3 per byte, so command 7 with data 0x05 gives "07 < 05>".
    const int n = std::min<int>(msg.DataLen, LanMaxData);
    QString s;
    s.reserve(5 + 3 * n);
    AppendHex2(s, msg.Cmd);
    s += QLatin1String(" <");
    for (int i = 0; i < n; ++i) {
        s += QLatin1Char(' ');
        AppendHex2(s, msg.Data[static_cast<std::size_t>(i)]);
    }
    s += QLatin1Char('>');
    return s;
}

QString SensorModeText(std::uint8_t mode, bool shockForm)
{
    QString s;
    if (Bit(mode, 0)) s += Str(u"режим молчания, ");
    // The enabled-only flags are read only when bit 1 is clear.
    if (Bit(mode, 1)) {
        s += Str(u"выключен, ");
    } else {
        s += Str(u"включен, ");
        if (!shockForm) {
            if (Bit(mode, 2)) s += Str(u"запрет импульсного режима, ");
            if (Bit(mode, 3)) s += Str(u"режим автоснятия, ");
        }
        if (Bit(mode, 6)) s += Str(u"адаптация выключена, ");
    }
    if (Bit(mode, 7)) s += Str(u"перезапуск");
    // Drops the trailing ", ": mode 0x02 gives "выключен".
    if (s.endsWith(QLatin1Char(' '))) s.chop(1);
    if (s.endsWith(QLatin1Char(','))) s.chop(1);
    return s;
}

QString Decode(const TLogData &record, TDecodeState &state)
{
    if (record.Src == 0) return record.Text;
    const TText text = MessageText(record, state);
    QString line = LanNodeName(record.Src);
    // Destination 0 leaves out the arrow and the second name.
    if (record.Dst != 0) {
        line += QLatin1String("->");
        line += LanNodeName(record.Dst);
    }
    line += QLatin1String(": ");
    line += text ? *text : RawText(record);
    return line;
}

QString DecodeNext(const TLogData &record, TDecodeState &state)
{
    // Decode must come first, because ModeReport compares the new mode with the previous LastMode.
    // Following first would make leaving the car-service mode compare the mode with itself.
    QString text = Decode(record, state);
    state.Follow(record);
    return text;
}

} // namespace korvan
