#pragma once

#include <cstdint>

#include "bound/boundtypes.h"
#include "bound/controls/labelposition.h"
#include "kvpanel.h"

namespace korvan {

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

// One control of a page and its binding. Texts are the page's own (UTF-16 literals); handler
// names refer to what the page registered in its TPageHandlers.
struct TControlRow
{
    const char *Name = "";
    TControlClass Class = ccCheckBox;
    const char *Panel = "";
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
};

} // namespace korvan
