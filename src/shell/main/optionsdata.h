#pragma once

#include <array>

#include <QString>

#include "colors.h"

namespace korvan {

class TRegDef;

// The program's settings for the whole run: read once at start, written once at close.
class TOptionsData
{
public:
    static constexpr int ColorCount = 33;
    static constexpr const char *DefaultPortName = "Korvan USB adapter";

    // A new object holds AnswerListCmd and SaveLayout on and PortName "COM1"; everything
    // else is zero or empty until Load.
    TOptionsData();

    void Load(const TRegDef &reg);
    // Writes every value, in a fixed order, whether or not it changed.
    void Save(TRegDef &reg) const;

    // Default of "Color" followed by the index: the log colour of messages from that bus
    // address (0: the general colour of the windows).
    static TBgrColor DefaultColor(int index);
    static QString ColorName(int index);

    TBgrColor Color(int index) const;
    void SetColor(int index, TBgrColor color);
    // The general colour of the main window, the pages and the tool bar.
    TBgrColor GeneralColor() const { return Colors[0]; }

    bool AnswerListCmd = true;
    bool SaveLayout = true;
    QString PortName = QStringLiteral("COM1");
    std::array<TBgrColor, ColorCount> Colors{};
    TBgrColor ModuleNameColor = 0;
    TBgrColor ModuleNameGrColor = 0;
    TBgrColor LogHeaderColor = 0;
    bool DataLostNotification = false;
    QString LastDir;
    bool CheckUpdates = false;
    // Set by the settings dialog while it applies the default layout; never stored.
    bool DefaultLayoutRequested = false;
};

} // namespace korvan
