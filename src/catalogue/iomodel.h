#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "bound/boundtypes.h"

namespace korvan::io {

// The main unit's outputs and inputs and the functions assigned to them: the three board
// layouts, the output and input function catalogues, the rules that say which function may
// go where, and the assignment bytes through which the main unit keeps them. Pure data: the
// outputs and inputs pages draw and edit it, the settings catalogue describes the bytes with it.

struct TTask;
struct TTaskIn;
class TPCB;

enum class TLayout { A, B, C };

// Bits of the board configuration byte (byte 0 of the settings memory).
constexpr std::uint8_t ConfigSirenOption = 0x02;
constexpr std::uint8_t ConfigLayoutA = 0x04;
constexpr std::uint8_t ConfigLayoutB = 0x20;
constexpr std::uint8_t ConfigOut1Option = 0x40;

// Assignment bytes: output function Id 1..25, input function Id 1..13.
constexpr int OutputTaskCount = 25;
constexpr int InputTaskCount = 13;
constexpr int ExtOutputBase = 143;     // + Id
constexpr int FlashOutputBase = 62463; // + Id
constexpr int ExtInputBase = 239;      // + Id
constexpr int FlashInputBase = 62719;  // + Id
constexpr std::uint8_t OutputUnassigned = 0x00;
constexpr std::uint8_t InputUnassigned = 0xFF;

// Output function ids with rules or meaning of their own.
enum : std::uint8_t {
    TaskLed = 1,
    TaskRightSide = 3,
    TaskSiren = 6,
    TaskPager = 7,
    TaskStarter = 13,
    TaskProgram1 = 18,
    TaskProgram8 = 25,
};
// Input function ids with rules of their own.
enum : std::uint8_t {
    InTaskDoor = 1,
    InTaskIgnition = 4,
    InTaskCharge = 8,
    InTaskSpeed = 9,
    InTaskTacho = 10,
};

// Image indices of the task image lists besides the function icons.
enum : int {
    ImageNotAllowed = 16,
    ImageFree = 17,
    ImagePolarityNegative = 27,
    ImagePolarityPositive = 26,
    ImageTriggerClose = 28,
    ImageTriggerOpen = 29,
};

// Common part of an output or input.
struct TInOut
{
    int WireImage = -1;
    QString PinName;
    std::uint8_t Code = 0;
    QString Description;
    bool Hidden = false;
    int Row = 0; // 1-based grid row of a visible item, 0 for a hidden one
};

struct TOut : TInOut
{
    bool PagerCapable = false;
    std::uint8_t DefaultTask = 0;
    std::vector<TTask *> Tasks; // not owned
    bool IsVirtual = false;     // a relay on the bus
};

struct TIn : TInOut
{
    std::uint8_t DefaultTask = 0;
    bool PolaritySelectable = false;
    bool TriggerSelectable = false;
    bool SpeedCapable = false;
    bool TachoCapable = false;
    TTaskIn *Task = nullptr; // not owned
};

// The board: the outputs and inputs of the layout the configuration byte names.
class TPCB
{
public:
    std::vector<std::unique_ptr<TOut>> Outs;
    std::vector<std::unique_ptr<TIn>> Ins;
    bool SirenOption = false;
    bool LayoutB = false;
    bool Out1Option = false;
    bool LayoutA = false;
    std::uint8_t Config = 0;
    int OutRowCount = 1;
    int InRowCount = 1;
    // Positions of the polarity and trigger bits in an input's code; they depend on the layout.
    std::uint8_t PolarityMask = 0x10;
    std::uint8_t TriggerMask = 0x02;
    // False until the first configuration byte was applied.
    bool Built = false;

    // Stores and decodes the configuration byte and rebuilds the lists. Every link of a task
    // to an output or input of the previous lists must be dropped first.
    void SetConfig(std::uint8_t value);
    void Build();

    TLayout Layout() const;
    TOut *OutputAtRow(int row) const;
    TIn *InputAtRow(int row) const;
    TOut *OutputByCode(std::uint8_t code) const;
    // The polarity and trigger bits an input's code carries in this layout.
    std::uint8_t OptionMask(const TIn &in) const;
};

// An output function.
struct TTask
{
    int ImageIndex = -1;
    int Column = -2; // 1-based grid column of a visible task, -2 without one
    QString Caption;
    std::uint8_t Id = 0;
    bool Available = false; // LayoutAllowed and Present
    bool Visible = false;
    TPCB *PCB = nullptr;
    TOut *Output = nullptr;
    // The layout's rule and the main unit's function-present flag, kept apart so that a
    // task's own load never overrides what the layout forbids.
    bool LayoutAllowed = true;
    bool Present = false;

    // The user may put the function there: the main unit has it and the layout offers it.
    bool CanAssign(const TOut *out) const;
    // The layout's rules alone: the board offers the function on that output.
    bool LayoutOffers(const TOut *out) const;
    void UpdateAvailable() { Available = LayoutAllowed && Present; }
};

// An input function.
struct TTaskIn
{
    std::uint8_t Id = 0;
    TIn *Input = nullptr;
    TPCB *PCB = nullptr;
    bool Available = false;
    bool Visible = false;
    int ImageIndex = -1;
    int Column = -2;
    QString Caption;
    bool LayoutAllowed = true;
    bool Present = false;

    bool CanAssign(const TIn *in) const;
    bool LayoutOffers(const TIn *in) const;
    void UpdateAvailable() { Available = LayoutAllowed && Present; }
};

// Which function an assignment byte belongs to.
struct TAssignmentByte
{
    bool Input = false;
    int TaskId = 0;
};

// The function whose assignment byte lies at this place, or none.
std::optional<TAssignmentByte> AssignmentAt(TMemoryLocation memory, int address);
int OutputByteAddress(int taskId, TMemoryLocation memory);
int InputByteAddress(int taskId, TMemoryLocation memory);

// The board, the output and input functions and the operations the pages map their mouse,
// key and menu gestures on. One per application.
class TIoModel
{
public:
    TIoModel();
    TIoModel(const TIoModel &) = delete;
    TIoModel &operator=(const TIoModel &) = delete;

    TPCB &PCB() { return pcb_; }
    const TPCB &PCB() const { return pcb_; }
    const std::vector<std::unique_ptr<TTask>> &Tasks() const { return tasks_; }
    const std::vector<std::unique_ptr<TTaskIn>> &TasksIn() const { return tasksIn_; }

    TTask *Task(int id) const;
    TTask *TaskAtColumn(int column) const;
    TTaskIn *TaskIn(int id) const;
    TTaskIn *TaskInAtColumn(int column) const;
    TTask *FirstTaskOn(const TOut *out) const;
    TTaskIn *FirstTaskOn(const TIn *in) const;

    // Called while a configuration byte is applied, before the board is rebuilt and at the end.
    std::function<void()> OnBeforeRebuild;
    std::function<void()> OnAfterRebuild;

    // Applies a configuration byte: drops every link, rebuilds the board and sets the layout's
    // availability rules. The assignment bytes are loaded after it and relink the functions.
    void LoadConfig(std::uint8_t value);

    // The memory that holds this layout's assignment bytes (mlFlash in layout A, else mlExt).
    TMemoryLocation AssignmentMemory() const;
    // Loads an assignment byte when it belongs to the layout's memory; a byte of the other
    // set is left alone (false). readOnly: the function-present flag of the byte is clear.
    bool LoadByte(TMemoryLocation memory, int address, std::uint8_t value, bool readOnly);
    // The byte to store at this place, or none when it is not an assignment byte of the
    // layout's memory (the image then keeps the byte as it was read).
    std::optional<std::uint8_t> StoreByte(TMemoryLocation memory, int address) const;
    // The factory assignment of the function at this place, when it is one of the layout's.
    bool RestoreByteDefault(TMemoryLocation memory, int address);
    // The assignment byte at this place as the lists of settings show it: the pin the function
    // is on (an input with its polarity and trigger where they can be chosen), "не назначен",
    // "не используется" for a byte of the set the layout does not use, "?" before a board.
    QString AssignmentText(TMemoryLocation memory, int address) const;

    void LoadOutput(TTask *task, std::uint8_t value, bool readOnly);
    std::uint8_t StoreOutput(const TTask *task) const;
    void LoadInput(TTaskIn *task, std::uint8_t value, bool readOnly);
    std::uint8_t StoreInput(const TTaskIn *task) const;

    // The grid's actions on outputs never detach, move or clear a function the main unit
    // locks (Present false): it keeps its output, beside whatever joins it there.
    void ToggleOutput(TTask *task, TOut *out, bool exclusive);
    void UnassignOutput(TTask *task, TOut *out);
    // Also the function's factory value as "Очистить" gives it; functions on the target
    // output that the main unit locks stay.
    void RestoreOutputDefault(TTask *task);
    // Restores a function's default output and takes every other function off that output.
    void RestoreOutputDefaultAlone(TTask *task);
    // The factory function of an output's row, alone on it.
    void RestoreOutputRow(TOut *out);

    // The input actions never detach, move or clear a function the main unit locks (Present
    // false): an input holds one function, so one that is locked keeps its input and nothing
    // else is put there.
    // Returns true when the change only works after a save and a restart of the main unit.
    bool ToggleInput(TTaskIn *task, TIn *in);
    void UnassignInput(TTaskIn *task, TIn *in);
    void RestoreInputDefault(TTaskIn *task);
    // Restores a function's default input; a function that had that input loses it (door and
    // ignition move on to another input instead).
    void RestoreInputDefaultAlone(TTaskIn *task);
    // The factory function of an input's row, alone on it.
    void RestoreInputRow(TIn *in);
    void TogglePolarity(TIn *in);
    void ToggleTrigger(TIn *in);

    // What a grid cell (row > 0, column > 0; inputs: column > 2) shows for the column's
    // function and the row's output or input.
    enum class TMark {
        None,       // nothing (the function is on another output or input)
        NotAllowed, // the rules forbid the function here
        Free,       // the function may go here
        Assigned,   // the function is here
    };
    TMark OutputMark(int row, int column) const;
    TMark InputMark(int row, int column) const;
    // A function the memory puts where the layout does not offer it is still shown Assigned.
    // The hint of a grid cell, also shown in the status bar; such an assignment's hint says
    // the board does not provide it, and an absent program's header says it cannot be set up.
    QString OutputHint(int row, int column) const;
    QString InputHint(int row, int column) const;

    // Polarity and trigger bits of an input: set means "положительный" / "при размыкании".
    bool PolaritySet(const TIn &in) const { return (in.Code & pcb_.PolarityMask) != 0; }
    bool TriggerSet(const TIn &in) const { return (in.Code & pcb_.TriggerMask) != 0; }

private:
    void Detach(TTask *task);
    void Detach(TTaskIn *task);
    void Link(TTaskIn *task, TIn *in);
    // Moves the door or ignition function away from the input at a row.
    void MoveOn(TTaskIn *task, int fromRow);
    void TakeOthersOff(TTaskIn *task);
    // A function the main unit locks is on the input (other than except).
    bool HoldsLocked(const TIn *in, const TTaskIn *except = nullptr) const;

    TPCB pcb_;
    std::vector<std::unique_ptr<TTask>> tasks_;
    std::vector<std::unique_ptr<TTaskIn>> tasksIn_;
};

// One of the eight user programs (functions 18..25).
bool IsProgram(const TTask &task);
// Added to a hint: the memory assigns a function where the layout does not offer it.
QString NotOfferedText();
// Added to an absent program's header hint.
QString ProgramAbsentText();

// Texts shown for an input's option bits.
QString PolarityText(bool set);
QString TriggerText(bool set);

} // namespace korvan::io
