/*
 * Maps every option to its settings key and default. Load reads each key through TRegDef and falls
 * back to the default when the value is missing or unreadable; Save writes the same keys back. The
 * Colors array is stored as one key per index, named by ColorName, with defaults from
 * DefaultColor. Color and SetColor guard its index range.
 */
#include "optionsdata.h"

#include "regdef.h"

namespace korvan {

namespace {

const QString kAnswerListCmd = QStringLiteral("AnswerListCmd");
const QString kSaveLayout = QStringLiteral("SaveLayout");
const QString kPortName = QStringLiteral("PortName");
const QString kModuleNameColor = QStringLiteral("ModuleNameColor");
const QString kModuleNameGrColor = QStringLiteral("ModuleNameGrColor");
const QString kLogHeaderColor = QStringLiteral("LogHeaderColor");
const QString kDataLostNotification = QStringLiteral("DataLostNotification");
const QString kLastDir = QStringLiteral("LastDir");
const QString kCheckUpdates = QStringLiteral("CheckUpdates");

// Also the default of index 0, and the base that ShiftLuminance varies for indices without a
// listed case.
constexpr TBgrColor kBaseColor = 15793151;

} // namespace

TOptionsData::TOptionsData() = default;

TBgrColor TOptionsData::DefaultColor(int index)
{
    switch (index) {
    case 0:
        return kBaseColor;
    case 1:
        return 15990015;
    case 2:
        return 11007486;
    case 3:
        return 12515551;
    case 4:
        return 14017279;
    case 5:
        return 16774399;
    case 14:
        return 10873212;
    case 20:
        return 11393263;
    case 21:
        return 16766640;
    case 22:
        return 16102597;
    case 23:
        return 15773888;
    default:
        // Example: index 6 has no case and gets ShiftLuminance(kBaseColor, 6).
        return ShiftLuminance(kBaseColor, index);
    }
}

QString TOptionsData::ColorName(int index)
{
    return QStringLiteral("Color") + QString::number(index);
}

TBgrColor TOptionsData::Color(int index) const
{
    // An out-of-range index, such as 33 or -1, returns the built-in default of index 0, not the
    // stored Colors[0].
    if (index < 0 || index >= ColorCount) return DefaultColor(0);
    return Colors[static_cast<std::size_t>(index)];
}

void TOptionsData::SetColor(int index, TBgrColor color)
{
    // An out-of-range index is ignored without notice.
    if (index >= 0 && index < ColorCount) Colors[static_cast<std::size_t>(index)] = color;
}

void TOptionsData::Load(const TRegDef &reg)
{
    AnswerListCmd = reg.ReadBool(kAnswerListCmd, true);
    SaveLayout = reg.ReadBool(kSaveLayout, true);
    // An empty stored port name reads as DefaultPortName, since ReadString prefers a non-empty
    // default.
    PortName = reg.ReadString(kPortName, QLatin1String(DefaultPortName));
    for (int i = 0; i < ColorCount; ++i)
        Colors[static_cast<std::size_t>(i)] = reg.ReadInteger(ColorName(i), DefaultColor(i));
    ModuleNameColor = reg.ReadInteger(kModuleNameColor, 16765369);
    ModuleNameGrColor = reg.ReadInteger(kModuleNameGrColor, 16640976);
    LogHeaderColor = reg.ReadInteger(kLogHeaderColor, SysWindowColor);
    DataLostNotification = reg.ReadBool(kDataLostNotification, true);
    // With an empty default, an empty stored LastDir stays empty.
    LastDir = reg.ReadString(kLastDir, QString());
    CheckUpdates = reg.ReadBool(kCheckUpdates, true);
}

void TOptionsData::Save(TRegDef &reg) const
{
    reg.WriteBool(kAnswerListCmd, AnswerListCmd);
    reg.WriteBool(kSaveLayout, SaveLayout);
    reg.WriteString(kPortName, PortName);
    for (int i = 0; i < ColorCount; ++i)
        reg.WriteInteger(ColorName(i), Colors[static_cast<std::size_t>(i)]);
    reg.WriteInteger(kModuleNameColor, ModuleNameColor);
    reg.WriteInteger(kModuleNameGrColor, ModuleNameGrColor);
    reg.WriteInteger(kLogHeaderColor, LogHeaderColor);
    reg.WriteBool(kDataLostNotification, DataLostNotification);
    reg.WriteString(kLastDir, LastDir);
    reg.WriteBool(kCheckUpdates, CheckUpdates);
}

} // namespace korvan
