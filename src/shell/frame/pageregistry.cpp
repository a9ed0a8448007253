/*
 * Maps component names to page factories and orders the pages for creation. A fixed catalogue
 * gives each known page its class name, component name and bus address. Register fills in or
 * replaces the factory for a name, taking the address from the catalogue or from the caller.
 * Entries merges the two: catalogue order first, then pages outside the catalogue in the order
 * they were registered.
 */
#include "pageregistry.h"

#include <algorithm>

namespace korvan {

const std::vector<TPageRegistry::TPageInfo> &TPageRegistry::Catalogue()
{
    // The function-local static is built once, on the first call, and lives for the rest of the
    // program, so the returned reference stays valid.
    static const std::vector<TPageInfo> pages = {
        {"TMainProperties", "MainProperties", 2},
        {"TMainOptions", "MainOptions", 2},
        {"TMainTimes", "MainTimes", 2},
        {"TMainSensors", "MainSensors", 2},
        {"TMainOutputs", "MainOutputs", 2},
        {"TMainInputs", "MainInputs", 2},
        {"TMainTX", "MainTX", 2},
        {"TMainRStart", "MainRStart", 2},
        {"TMainLearn", "MainLearn", 2},
        {"TMainDiag", "MainDiag", 0},
        {"TVersionInfo", "VersionInfo", 0},
        {"TGSMProperties", "GSMProperties", 3},
        {"TGSMOptions", "GSMOptions", 3},
        {"TGSMTimes", "GSMTimes", 3},
        {"TGSMMessages", "GSMMessages", 3},
        {"TGSMDiag", "GSMDiag", 3},
        {"TSlaveOptions", "SlaveOptions", 4},
        {"TSlaveProperties", "SlaveProperties", 4},
        {"TSlaveData", "SlaveData", 4},
        {"TValidatorProperties", "ValidatorProperties", 14},
        {"TTSProperties", "TSProperties", 5},
        {"TShockDiag", "ShockDiag", 20},
        {"TTiltOptions", "TiltOptions", 23},
    };
    return pages;
}

const TPageRegistry::TPageInfo *TPageRegistry::Find(const QString &componentName)
{
    for (const TPageInfo &info : Catalogue())
        if (componentName == QLatin1String(info.ComponentName)) return &info;
    return nullptr;
}

QString TPageRegistry::PageNameForAction(const QString &actionName)
{
    // Drops the first character whatever it is: aMainTimes gives MainTimes, and an empty name
    // gives an empty string.
    return actionName.mid(1);
}

bool TPageRegistry::Register(const QString &componentName, TFactory factory)
{
    const TPageInfo *info = Find(componentName);
    // A name the catalogue does not know registers nothing.
    if (!info) return false;
    Register(componentName, info->DeviceAddress, std::move(factory));
    return true;
}

void TPageRegistry::Register(const QString &componentName, std::uint8_t deviceAddress,
                             TFactory factory)
{
    for (TEntry &entry : registered_) {
        // Registering a name again replaces its address and factory in place and keeps its
        // position, so no name appears twice.
        if (entry.ComponentName == componentName) {
            entry.DeviceAddress = deviceAddress;
            entry.Factory = std::move(factory);
            return;
        }
    }
    registered_.push_back({componentName, deviceAddress, std::move(factory)});
}

bool TPageRegistry::IsRegistered(const QString &componentName) const
{
    return std::any_of(registered_.begin(), registered_.end(),
                       [&](const TEntry &e) { return e.ComponentName == componentName; });
}

std::vector<TPageRegistry::TEntry> TPageRegistry::Entries() const
{
    std::vector<TEntry> entries;
    for (const TPageInfo &info : Catalogue())
        for (const TEntry &entry : registered_)
            if (entry.ComponentName == QLatin1String(info.ComponentName)) entries.push_back(entry);
    for (const TEntry &entry : registered_)
        if (!Find(entry.ComponentName)) entries.push_back(entry);
    return entries;
}

} // namespace korvan
