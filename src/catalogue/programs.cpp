/*
 * Maps the 64-byte program block between its memory order and records indexed by program number,
 * and turns a record into the text that describes it. LoadProgramBlock and StoreProgramBlock walk
 * every block index through ProgramOfBlockIndex, so byte i of program k lands at records[k-1][i]
 * whatever its place in memory. ProgramRecordText decodes the impulse type, the times that type
 * uses, and either the switching event or the selected modes and conditions. ProgramBlockText
 * joins the eight records in program order.
 */
#include "programs.h"

#include <algorithm>

#include "timecode.h"

namespace korvan {

namespace {

// Index 0 is the list's "none".
const char16_t *const EventTexts[ProgramEventCount + 1] = {
    u"--------",
    u"Автопостановка",
    u"Автоснятие",
    u"Снятие с охраны брелком №1",
    u"Снятие с охраны брелком №2",
    u"Снятие с охраны брелком №3",
    u"Окончание тревоги",
    u"Завершение запуска",
    u"Закрытие багажника в охране",
    u"Принята посылка метки в охране",
    u"Команда особого брелка или slave-модуля",
    u"Окончание диагностики при постановке",
    u"Снятие с охраны",
    u"Запирание дверей по скорости",
    u"Получена команда открытия багажника ",
    u"При вкл. зажигания: стерты метки",
    u"Изменение причины тревоги",
    u"Тревога по открытию капота",
    u"При вкл. зажигания: веден ПИН-код (нет защиты от захвата)",
    u"Команда открытия дверей пассажиров",
    u"Скорость выше порога",
    u"Скорость ниже порога",
    u"Разрешение блокировки дверей",
    u"Команда управления №1",
    u"Команда управления №2",
    u"Команда управления №3",
    u"Команда управления №4",
    u"Команда управления №5",
    u"Команда управления №6",
    u"Команда управления №7",
    u"Команда управления №8",
    u"Постановка на охрану",
    u"Тревога по открытию багажника",
    u"При вкл. зажигания: не отключен иммобилайзер > 20 сек.",
    u"Введен ПИН с кнопки",
    u"Иммобилайзер выключен",
    u"Тревога по MW датчику",
};

QStringList TextList(std::initializer_list<const char16_t *> texts)
{
    QStringList list;
    for (const char16_t *text : texts)
        list << QString::fromUtf16(text);
    return list;
}

// Bit i of the mask picks texts[i]: mask 0x05 picks items 0 and 2, and bits past the list's end
// pick nothing.
QStringList MaskTexts(const QStringList &texts, std::uint8_t mask)
{
    QStringList chosen;
    for (int i = 0; i < texts.size(); ++i)
        if (mask & (1u << i)) chosen << texts[i];
    return chosen;
}

} // namespace

int ProgramBlockOffset(int program)
{
    // Program 7 starts at 0, program 8 at 8, program 1 at (1 + 1) × 8 = 16 and program 6 at 56.
    if (program < 1 || program > ProgramCount) return -1;
    // Programs 7 and 8 come first, then 1..6.
    return program >= 7 ? (program - 7) * ProgramRecordSize : (program + 1) * ProgramRecordSize;
}

int ProgramRecordAddress(int program)
{
    const int offset = ProgramBlockOffset(program);
    // The -1 is passed on rather than added to the block address.
    return offset < 0 ? -1 : ProgramBlockAddress + offset;
}

int ProgramOfBlockIndex(int index)
{
    if (index < 0 || index >= ProgramBlockSize) return 0;
    // The inverse of ProgramBlockOffset: index 9 lies in the second record, 9 / 8 + 7 = 8, and
    // index 16 in the third, 16 / 8 - 1 = 1.
    return index < 16 ? index / ProgramRecordSize + 7 : index / ProgramRecordSize - 1;
}

bool LoadProgramByte(TProgramRecords &records, int index, std::uint8_t value)
{
    const int program = ProgramOfBlockIndex(index);
    if (program == 0) return false;
    // Records start at multiples of 8, so index % 8 is the byte's place within its record.
    records[std::size_t(program - 1)][std::size_t(index % ProgramRecordSize)] = value;
    return true;
}

bool StoreProgramByte(const TProgramRecords &records, int index, std::uint8_t &value)
{
    const int program = ProgramOfBlockIndex(index);
    if (program == 0) return false;
    value = records[std::size_t(program - 1)][std::size_t(index % ProgramRecordSize)];
    return true;
}

TProgramRecords LoadProgramBlock(std::span<const std::uint8_t> block)
{
    TProgramRecords records{};
    const int n = int(std::min<std::size_t>(block.size(), ProgramBlockSize));
    for (int i = 0; i < n; ++i)
        LoadProgramByte(records, i, block[std::size_t(i)]);
    return records;
}

std::array<std::uint8_t, ProgramBlockSize> StoreProgramBlock(const TProgramRecords &records)
{
    std::array<std::uint8_t, ProgramBlockSize> block{};
    // Every index 0..63 has a program, so each block byte is filled.
    for (int i = 0; i < ProgramBlockSize; ++i)
        StoreProgramByte(records, i, block[std::size_t(i)]);
    return block;
}

QString ProgramEventText(int index)
{
    if (index < 0 || index > ProgramEventCount) return {};
    return QString::fromUtf16(EventTexts[index]);
}

int ProgramEventIndex(std::uint8_t code)
{
    // Code 200 gives index 1 and 235 gives 36, while 0 gives -199 and 236 gives 37, and both of
    // those are shown as none.
    const int index = int(code) - ProgramEventBase;
    return index >= 1 && index <= ProgramEventCount ? index : 0;
}

std::uint8_t ProgramEventCode(int index)
{
    if (index < 1 || index > ProgramEventCount) return 0;
    return std::uint8_t(ProgramEventBase + index);
}

const QStringList &ProgramModeTexts()
{
    // The position of each text is the bit that MaskTexts tests, so reordering these lists changes
    // how stored masks decode.
    static const QStringList texts = TextList(
        {u"Снято с охраны", u"Охрана", u"Тревога", u"Запуск", u"Защита от захвата", u"Автосервис"});
    return texts;
}

const QStringList &ProgramConditionTexts()
{
    static const QStringList texts =
        TextList({u"Кнопки 1+2", u"Кнопки 1+3", u"Открытие двери", u"Закрытие двери",
                  u"Включение зажигания", u"Выключение зажигания"});
    return texts;
}

int ProgramImpulseType(std::uint8_t value)
{
    return value < ImpulseTypeCount ? int(value) : -1;
}

QString ImpulseTypeText(int type)
{
    if (type < 0 || type >= ImpulseTypeCount) return {};
    return QString::fromUtf16(u"Тип %1").arg(type + 1);
}

int ImpulseTimeCount(int type)
{
    // Type -1 uses T1 only, type 0 one time and type 3 all four; types above 3 are counted as 3.
    return type < 0 ? 1 : std::min(type, ImpulseTypeCount - 1) + 1;
}

std::array<int, 4> ProgramTimePositions(const TProgramRecord &record)
{
    const std::uint8_t codes[4] = {record[pbT1], record[pbT2], record[pbT3], record[pbT4]};
    std::array<int, 4> positions{};
    for (int i = 0; i < 4; ++i) {
        int position = std::min(TimeCodeToPosition(codes[i]), TimeCodeMaxPosition);
        // Only T1 may stay at position 0.
        if (i > 0) position = std::max(position, 1);
        positions[std::size_t(i)] = position;
    }
    return positions;
}

QString ProgramRecordText(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < std::size_t(ProgramRecordSize)) return QStringLiteral("?");
    TProgramRecord record{};
    std::copy_n(bytes.begin(), ProgramRecordSize, record.begin());
    const int type = ProgramImpulseType(record[pbImpulse]);
    QStringList parts;
    // An unknown impulse byte is shown raw, and ImpulseTimeCount(-1) then lists T1 alone.
    parts << (type >= 0 ? ImpulseTypeText(type)
                        : QString::fromUtf16(u"Тип ? (%1)").arg(record[pbImpulse]));
    const std::array<int, 4> positions = ProgramTimePositions(record);
    for (int i = 0; i < ImpulseTimeCount(type); ++i)
        parts << QStringLiteral("T%1 = %2")
                     .arg(i + 1)
                     .arg(TimeCodeText(positions[std::size_t(i)]).trimmed());
    QString text = parts.join(QStringLiteral(", "));
    const int event = ProgramEventIndex(record[pbEvent]);
    // A set event hides the modes and conditions, so the text names only one way the program is
    // switched on.
    if (event != 0)
        return text + QString::fromUtf16(u"; по событию: ") + ProgramEventText(event).trimmed();
    QStringList chosen = MaskTexts(ProgramModeTexts(), record[pbModes]);
    chosen << MaskTexts(ProgramConditionTexts(), record[pbConditions]);
    return text + QString::fromUtf16(u"; по условиям: ") +
           (chosen.isEmpty() ? QString::fromUtf16(u"нет") : chosen.join(QStringLiteral(", ")));
}

QString ProgramBlockText(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < std::size_t(ProgramBlockSize)) return QStringLiteral("?");
    // Loading reorders the memory order into records[k - 1] for program k, so the text lists
    // programs 1..8 rather than 7, 8, 1..6.
    const TProgramRecords records = LoadProgramBlock(bytes);
    QStringList parts;
    for (int k = 1; k <= ProgramCount; ++k)
        parts << QString::fromUtf16(u"№%1: ").arg(k) +
                     ProgramRecordText(records[std::size_t(k - 1)]);
    return parts.join(QStringLiteral(" | "));
}

} // namespace korvan
