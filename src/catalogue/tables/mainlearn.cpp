/*
 * A control page at device address 2 whose rows are plain widgets, the measuring, learning and
 * restart buttons, with no address or type, so it binds no memory.
 */
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

// clang-format off
const TPanelRow Panels[] = {
    {.Name = "pnlTaho", .Caption = u"Тахометр и спидометр"},
    {.Name = "pnlLearn", .Caption = u"Микроиммобилайзеры и  сетевые устройства"},
    {.Name = "pnlReset", .Caption = u"Рестарт системы"},
};

// Rows carry only a name, the widget class and the panel they sit in.
const TControlRow Controls[] = {
    {.Name = "btnMeasureTaho", .Class = ccWidget, .Panel = "pnlTaho"},
    {.Name = "btnMeasureSpeed", .Class = ccWidget, .Panel = "pnlTaho"},
    {.Name = "btnLearnWL", .Class = ccWidget, .Panel = "pnlLearn"},
    {.Name = "btnResetSystem", .Class = ccWidget, .Panel = "pnlReset"},
};
// clang-format on

} // namespace

// The main unit's measuring, learning and restart buttons (no settings).
const TPageTable &MainLearnTable()
{
    // Built once on the first call and shared afterwards.
    static const TPageTable table = {.ComponentName = "MainLearn",
                                     .Caption = u"Управление",
                                     .DeviceAddress = 2,
                                     .Panels = Panels,
                                     .Controls = Controls};
    // The reference stays valid until static destruction at exit.
    return table;
}

} // namespace korvan
