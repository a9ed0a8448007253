/*
 * Holds the fixed tables from which the main window's device and page actions are built. Each
 * device row is one read, write or defaults action of a module at a bus address, together with the
 * memories it touches. Each page row names a page action with its menu group and an optional
 * shortcut. Both tables are built once on their first call and returned by reference, so their row
 * order is the registration and menu order. MenuCaption turns a device row into its menu text.
 */
#include "actiontables.h"

namespace korvan {

namespace {

// Short names for the single-memory sets and the full storable set, so each table row fits on one
// line.
constexpr TMemorySet Int = MemoryBit(mlInt);
constexpr TMemorySet Ext = MemoryBit(mlExt);
constexpr TMemorySet Flash = MemoryBit(mlFlash);
constexpr TMemorySet Full = StorableMemories;

// Short aliases of the action kinds, for the same reason.
constexpr TDeviceActionKind R = TDeviceActionKind::Read;
constexpr TDeviceActionKind W = TDeviceActionKind::Write;
constexpr TDeviceActionKind D = TDeviceActionKind::Defaults;

} // namespace

const std::vector<TDeviceActionRow> &DeviceActionRows()
{
    // A function-local static, built on the first call and kept for the program's life, so the
    // returned reference stays valid. Rows at the same address differ only in name and memory set;
    // for example aRead3 and aRead3_1 both use address 3, one with Int and one with Ext. Write and
    // defaults rows do not always use the same memories as the read rows of their module: aWrite2
    // uses Ext where aRead2 uses Full.
    static const std::vector<TDeviceActionRow> rows = {
        {"aRead2", u"Главный модуль", 2, Full, R},
        {"aRead3", u"GSM-модуль", 3, Int, R},
        {"aRead3_1", u"GSM-модуль (сообщения)", 3, Ext, R},
        {"aRead4", u"Slave-модуль", 4, Int, R},
        {"aRead4_1", u"Slave-модуль (данные)", 4, Flash, R},
        {"aRead14", u"aRead14", 14, Int, R},
        {"aRead14_1", u"aRead14_1", 14, Flash, R},
        {"aRead5", u"Трансивер", 5, Int, R},
        {"aRead5_1", u"Трансивер (данные)", 5, Flash, R},
        {"aRead23", u"Датчик наклона", 23, Int, R},
        {"aWrite2", u"Главный модуль", 2, Ext, W},
        {"aWrite2_1", u"Главный модуль (данные)", 2, Flash, W},
        {"aWrite3", u"GSM-модуль", 3, Int, W},
        {"aWrite3_1", u"GSM-модуль (сообщения)", 3, Ext, W},
        {"aWrite4", u"Slave-модуль", 4, Int, W},
        {"aWrite4_1", u"Slave-модуль (данные)", 4, Flash, W},
        {"aWrite14", u"aWrite14", 14, Int, W},
        {"aWrite14_1", u"aWrite14_1", 14, Flash, W},
        {"aWrite23", u"Датчик наклона", 23, Int, W},
        {"aWrite5", u"Трансивер", 5, Int, W},
        {"aWrite5_1", u"Трансивер (данные)", 5, Flash, W},
        {"aDef2", u"Главный модуль", 2, Full, D},
        {"aDef3", u"GSM-модуль", 3, Full, D},
        {"aDef4", u"Slave-модуль", 4, Full, D},
        {"aDef14", u"aDef14", 14, Full, D},
        {"aDef5", u"Трансивер", 5, Full, D},
        {"aDef23", u"Датчик наклона", 23, Int, D},
    };
    return rows;
}

QString MenuCaption(const TDeviceActionRow &row)
{
    // Row names are plain ASCII, so the Latin-1 conversion keeps them exactly as written.
    const QString name = QLatin1String(row.Name);
    // A name ending in _1 marks a module's second memory. For address 14, aRead14_1 gives
    // "Validator (данные)" and aRead14 gives "Validator".
    const bool second = name.endsWith(QLatin1String("_1"));
    if (row.Address == 14)
        return second ? QString::fromUtf16(u"Validator (данные)") : QStringLiteral("Validator");
    if (row.Address == 3)
        return second ? QString::fromUtf16(u"GSM (сообщения)") : QStringLiteral("GSM");
    // Every other address keeps the table's own caption.
    return QString::fromUtf16(row.Caption);
}

const std::vector<TPageActionRow> &PageActionRows()
{
    // Rows of one group sit next to each other in menu order. Only the last row has a shortcut;
    // all the others carry null.
    static const std::vector<TPageActionRow> rows = {
        {"aVersionInfo", u"Сведения", u"Информация", nullptr},
        {"aMainProperties", u"Свойства", u"Главный модуль", nullptr},
        {"aMainOptions", u"Опции", u"Главный модуль", nullptr},
        {"aMainTimes", u"Времена", u"Главный модуль", nullptr},
        {"aMainSensors", u"Датчики", u"Главный модуль", nullptr},
        {"aMainInputs", u"Входы", u"Главный модуль", nullptr},
        {"aMainOutputs", u"Выходы", u"Главный модуль", nullptr},
        {"aMainTX", u"Спец. брелок", u"Главный модуль", nullptr},
        {"aMainRStart", u"Дистанционный запуск", u"Главный модуль", nullptr},
        {"aMainLearn", u"Управление", u"Главный модуль", nullptr},
        {"aMainDiag", u"Диагностика", u"Главный модуль", nullptr},
        {"aGSMProperties", u"Свойства", u"GSM", nullptr},
        {"aGSMOptions", u"Опции", u"GSM", nullptr},
        {"aGSMTimes", u"Время", u"GSM", nullptr},
        {"aGSMMessages", u"Сообщения", u"GSM", nullptr},
        {"aGSMDiag", u"Диагностика", u"GSM", nullptr},
        {"aSlaveProperties", u"Свойства", u"Slave-модуль", nullptr},
        {"aSlaveOptions", u"Опции", u"Slave-модуль", nullptr},
        {"aSlaveData", u"Графики", u"Slave-модуль", nullptr},
        {"aShockProperties", u"Свойства", u"Датчики", nullptr},
        {"aShockDiag", u"Режимы датчиков", u"Датчики", nullptr},
        {"aTiltOptions", u"Датчик наклона", u"Датчики", nullptr},
        {"aValidatorProperties", u"Свойства", u"Validator", nullptr},
        {"aTSProperties", u"Свойства", u"Трансивер", "Ctrl+Alt+A"},
    };
    return rows;
}

} // namespace korvan
