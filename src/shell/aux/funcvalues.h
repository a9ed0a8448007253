#pragma once

#include <array>

#include <QString>

namespace korvan {

// The settings the program settings dialog edits. The fields carry the names and types of
// the main window's options (TOptionsData), so loading and applying are field-by-field
// copies: SaveLayout, DataLostNotification, PortName, Colors (indexes 0..32, blue-green-red
// integers or system colour codes), ModuleNameColor, ModuleNameGrColor, LogHeaderColor.
// The boot loader's link and the update check's server are settings of their own, named as
// the program reads them (BootPortName, Update*).

// The update check's server as the settings keep it (UpdateHost, UpdateUser, UpdatePassword,
// UpdateUseHttp, UpdateVersionFile, UpdatePage, UpdateTimeout); the update check reads and
// writes it (TUpdateSettings), the dialog edits it.
struct TUpdateValues
{
    QString Host;         // host name, optionally ":port"
    QString User;
    QString Password;
    bool UseHttp = false; // plain HTTP instead of HTTPS
    QString VersionFile = QStringLiteral("kv3_ver.html");
    QString Page = QStringLiteral("/?an=kv3_update"); // on the same host
    int TimeoutMs = 20000;
};

struct TFuncValues
{
    static constexpr int ColorCount = 33;

    bool SaveLayout = true;
    bool DataLostNotification = true;
    QString PortName;
    std::array<int, ColorCount> Colors{};
    int ModuleNameColor = 0;
    int ModuleNameGrColor = 0;
    int LogHeaderColor = 0;

    QString BootPortName;
    TUpdateValues Update;
};

} // namespace korvan
