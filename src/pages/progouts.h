#pragma once

#include <array>

#include <QDialog>
#include <QPixmap>

#include "catalogue/programs.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;
class QToolButton;

namespace korvan {

// "Настройка программы № k": the editor of one of the main unit's eight user programs
// (output tasks 18..25). It works on the program records the outputs page keeps (the
// kvdProgData block, programs.h) and is never bound to a memory item itself.
//
// Use from the outputs page (a click on a program task's header, or "Настройка программы..."):
//
//     if (TProgOuts::Edit(this, program, records_)) MarkModified();
//
// Edit shows the dialog modally for program 1..8 and writes the edited record back into
// `records` only when the user confirms with "ОК"; "Отмена" (or closing the window) leaves
// `records` exactly as it was. The dialog takes its parent's window colour (a page has the
// application's colour). F1 in it opens the help topic "ProgOuts".
//
// Loading shows the record's impulse type, times, event or modes and conditions; an impulse
// byte outside 0..3 loads as no type (T2..T4 disabled) and is stored back unchanged unless
// the user picks a type; an event byte outside the list loads as no event ("--------"), so
// the modes and conditions of bytes 0 and 1 are shown. T2..T4 open at position 1 or more.
class TProgOuts : public QDialog
{
    Q_OBJECT

public:
    // Size of the impulse-shape pictures.
    static constexpr int ImpulseImageWidth = 120;
    static constexpr int ImpulseImageHeight = 52;

    explicit TProgOuts(QWidget *parent = nullptr);

    // Edits program 1..8 of `records` modally; true (and the record changed as edited) when
    // the user pressed "ОК". A program number outside 1..8 shows nothing and gives false.
    static bool Edit(QWidget *parent, int program, TProgramRecords &records);

    // Fills the dialog from program k's record (k 1..8; other numbers change nothing).
    void LoadProgram(int program, const TProgramRecords &records);
    // Writes the dialog into program k's record; the other records stay as they are.
    void StoreProgram(int program, TProgramRecords &records) const;
    // The same for one record: the record the dialog gives for `original`.
    void LoadRecord(int program, const TProgramRecord &record);
    TProgramRecord StoredRecord(const TProgramRecord &original) const;

    int Program() const { return program_; }
    // 0..3, or -1 when no type is chosen.
    int ImpulseType() const { return impulse_; }
    void SetImpulseType(int type);
    bool EventMode() const { return eventMode_; }

    // The impulse-shape picture of type 0..3 (a null picture for other types), drawn sharp
    // for the screen's pixel ratio.
    static QPixmap ImpulseImage(int type, const QColor &line, const QColor &text,
                                qreal pixelRatio = 1.0);

    // The widgets, for the tests.
    QToolButton *ImpulseButton() const { return impulseButton_; }
    QAction *ImpulseAction(int type) const;
    QSlider *TimeSlider(int n) const; // n 1..4
    QLabel *TimeLabel(int n) const;   // n 1..4
    QComboBox *EventList() const { return events_; }
    QListWidget *Modes() const { return modes_; }
    QListWidget *Conditions() const { return conditions_; }
    QLabel *EventCaption() const { return eventCaption_; }
    QLabel *ConditionCaption() const { return conditionCaption_; }
    QPushButton *OkButton() const { return ok_; }
    QPushButton *CancelButton() const { return cancel_; }

private:
    void BuildImpulsePanel(QWidget *panel);
    void BuildConditionPanel(QWidget *panel);
    void UpdateTimeLabel(int n);
    void EnterEventMode();
    void EnterConditionMode();
    void SetCaptionsBold(bool eventBold);
    void ListItemChanged(QListWidget *list, QListWidgetItem *item);
    void UpdateOk();
    static int Mask(const QListWidget *list);
    static void SetMask(QListWidget *list, int mask);

    int program_ = 0;
    int impulse_ = -1;
    bool eventMode_ = false;
    // Set while the dialog itself changes ticks, so that only the user's changes run the
    // list rules.
    bool loading_ = false;
    QToolButton *impulseButton_ = nullptr;
    QActionGroup *impulseGroup_ = nullptr;
    std::array<QAction *, ImpulseTypeCount> impulseActions_{};
    std::array<QSlider *, 4> sliders_{};
    std::array<QLabel *, 4> timeLabels_{};
    QComboBox *events_ = nullptr;
    QListWidget *modes_ = nullptr;
    QListWidget *conditions_ = nullptr;
    QLabel *eventCaption_ = nullptr;
    QLabel *conditionCaption_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
};

} // namespace korvan
