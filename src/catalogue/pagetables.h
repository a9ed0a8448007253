#pragma once

#include <span>

#include "pagetable.h"

namespace korvan {

// The tables of the program's pages. The pages build themselves from these, and the settings
// catalogue (catalogue.h) reads its settings from them.
const TPageTable &MainPropertiesTable();
const TPageTable &MainOptionsTable();
const TPageTable &MainTimesTable();
const TPageTable &MainSensorsTable();
const TPageTable &MainOutputsTable();
const TPageTable &MainInputsTable();
const TPageTable &MainTXTable();
const TPageTable &MainRStartTable();
const TPageTable &MainLearnTable();
const TPageTable &MainDiagTable();
const TPageTable &VersionInfoTable();
const TPageTable &TSPropertiesTable();
const TPageTable &ShockDiagTable();
const TPageTable &TiltOptionsTable();
const TPageTable &ValidatorPropertiesTable();
const TPageTable &GSMPropertiesTable();
const TPageTable &GSMOptionsTable();
const TPageTable &GSMTimesTable();
const TPageTable &GSMMessagesTable();
const TPageTable &GSMDiagTable();
const TPageTable &SlaveOptionsTable();
const TPageTable &SlavePropertiesTable();
const TPageTable &SlaveDataTable();

// Every page table, in page order.
std::span<const TPageTable *const> PageTables();

} // namespace korvan
