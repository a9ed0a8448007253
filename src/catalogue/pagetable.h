#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include <QString>

#include "bound/boundtypes.h"
#include "bound/controls/labelposition.h"
#include "memoryimage.h"

namespace korvan {

// Docking side of a page's panel: a panel with a side keeps it at the page's edge (alClient
// takes what is left); a panel without one may become a category.
enum TAlign {
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
};

// The classes a page table can create.
enum TControlClass {
    ccCheckBox,    // TKVCheckBox: Caption is its text; Default 0/1
    ccRadioGroup,  // TKVRadioGroup: Items one per line, Columns, CaptionPosition; Default index
    ccTrackBar,    // TKVTrackBar: Min..Max, Caption on ExtLabel at CaptionPosition; Default
    ccMemo,        // TKVMemo: DefaultText
    ccLabeledMemo, // TKVLabeledMemo: Caption on ExtLabel at CaptionPosition; DefaultText
    ccData,        // TKVData: its bytes go to the page's handlers; Control names its widget
    ccLabel,       // TKVLabel: a lamp with Caption
    ccWidget,      // a widget the page made itself (by Name), placed here in its panel
};

// One panel of a page, in page order. A panel with a caption and no side becomes a category.
struct TPanelRow
{
    const char *Name = "";
    const char16_t *Caption = u"";
    TAlign Align = alNone;
    // Starts collapsed.
    bool Collapsed = false;
};

constexpr int DefaultPosition = -1;

// Pure value conversions and texts a row carries, so that the page and every reader of the
// catalogue (korvan-cli, the compare view) treat the value alike.
//
// The text a track bar shows in its value label for a position.
using TValueText = QString (*)(int position);
// A track bar's position from the decoded memory value, and back.
using TValueConversion = int (*)(int value);
// The text of a data item's bytes (MaxVal of them), as its page shows them.
using TBytesText = QString (*)(std::span<const std::uint8_t> bytes);
struct TControlRow;
// A copy of another memory of the same module, or nullptr when it is not known.
using TOtherMemory = std::function<const TMemoryImage *(TMemoryLocation)>;
// The text of a data item that its page shows through other bytes as well (a code mask without
// the lines that hold a role; an assignment byte by the main unit's board), from a copy of its
// memory and, where needed, of the module's other memories.
using TMemoryText = QString (*)(const TControlRow &row, const TMemoryImage &memory,
                                const TOtherMemory &other);

// One control of a page and its binding. Texts are the page's own (UTF-16 literals); handler
// names refer to what the page registered in its TPageHandlers.
struct TControlRow
{
    const char *Name = "";
    TControlClass Class = ccCheckBox;
    // The panel it sits in. A data item has no place of its own; its panel is the one its
    // widget sits in, and names the setting's category.
    const char *Panel = "";
    // A data item's caption names the setting in lists; its page labels the widget itself.
    const char16_t *Caption = u"";
    const char16_t *Hint = u"";
    // Bus address of the module; -1 is the page's own module.
    int LanAddr = -1;
    TMemoryLocation Mem = mlInt;
    int Addr = 0;
    TDataType Type = stBit;
    TStartBit Bit = sb0;
    // Length of strings and arrays.
    int MaxVal = 0;
    // Track bar range.
    int Min = 0;
    int Max = 0;
    // Radio group items, one per line.
    const char16_t *Items = u"";
    int Columns = 1;
    // Side of a radio group's caption, a track bar's ExtLabel or a labeled memo's label;
    // DefaultPosition keeps the class's own (left; above for a labeled memo).
    int CaptionPosition = DefaultPosition;
    // Read-only flag in the same memory; 0 for none.
    int ReadOnlyAddr = 0;
    TStartBit ReadOnlyBit = sb0;
    int Default = 0;
    const char16_t *DefaultText = u"";
    // Handler names (nullptr for none): value conversions, change, defaults, texts.
    const char *OnLoad = nullptr;
    const char *OnStore = nullptr;
    const char *OnChange = nullptr;
    const char *OnSetDefault = nullptr;
    const char *OnAsString = nullptr;
    const char *OnSetEnable = nullptr;
    // A data item's widget (by name).
    const char *Control = nullptr;
    bool AutoUpdate = false;
    // A track bar's value label; without it the label shows the position.
    TValueText ValueText = nullptr;
    // A track bar's conversions between the decoded value and its position.
    TValueConversion FromMemory = nullptr;
    TValueConversion ToMemory = nullptr;
    // A data item that holds a setting: the text of its bytes and its MaxVal factory bytes.
    // Its page's store handler must only compute the bytes (it is also asked for the text).
    TBytesText BytesText = nullptr;
    const std::uint8_t *DefaultBytes = nullptr;
    // The text in a memory where BytesText alone cannot tell it (BytesText still tells the
    // bytes the page would write, and the factory bytes). A row without BytesText and
    // DefaultBytes is a setting when it has both MemoryText and MemoryDefault; its page then
    // tells its text through OnAsString.
    TMemoryText MemoryText = nullptr;
    // The factory value's text where it depends on the module's configuration.
    TMemoryText MemoryDefault = nullptr;
    // Restoring defaults ("Очистить") leaves the value as the module has it.
    bool KeepOnClear = false;
    // A control that shows a setting held by a row of another page (its component name and
    // the row's name), with the same binding: the catalogue lists the setting there only.
    const char *SettingPage = nullptr;
    const char *SettingName = nullptr;
    // The setting's name in the lists of settings where the page shows no caption of its own
    // (a slider under the check box it belongs to).
    const char16_t *ListCaption = nullptr;
};

// A page of the program: its component name (the showing action's name without the leading
// "a"), its name as the modules window lists it, its module and its tables.
struct TPageTable
{
    const char *ComponentName = "";
    const char16_t *Caption = u"";
    // Bus address of the module; 0 for a page of no single module.
    std::uint8_t DeviceAddress = 0;
    std::span<const TPanelRow> Panels;
    std::span<const TControlRow> Controls;
};

} // namespace korvan
