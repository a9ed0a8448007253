#pragma once

#include <QDialog>

#include "devmem/memlist.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace korvan {

class TFileRW;
class TLanDevice;
class TLanDevices;

// The device selection dialog of the configuration-file commands ("Выбор элементов"): a
// check list of memory items, one line "<device name> -> <item name>" each.
//
// Saving: FillFromDevices, exec, CollectSelected. Loading: FillFromFile with the opened file
// channel, exec, CollectSelected. OK is enabled only while some line is checked. Lines of a
// module that is absent or refuses access are shown grey and cannot be checked; the note
// under the list then tells the user how to unlock the system. A file with nothing the
// catalogue knows turns the dialog into a message with only "Закрыть".
class TSelectDevice : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char *Separator = " -> ";

    explicit TSelectDevice(QWidget *parent = nullptr);

    // Before saving: every storable memory of every present, unlocked module whose memory is
    // read completely and not empty, checked.
    void FillFromDevices(TLanDevices &devices);
    // Before loading: every storable memory the file holds data for, in the file's section
    // order; checked and enabled exactly when its module is present and grants access.
    void FillFromFile(const TFileRW &file, TLanDevices &devices);
    // The memory items of the checked lines.
    TMemList CollectSelected(const TLanDevices &devices) const;

    int LineCount() const;
    int CheckedCount() const;

    QListWidget *List() const { return list_; }
    QLabel *Heading() const { return heading_; }
    QLabel *Note() const { return note_; }
    QPushButton *OkButton() const { return ok_; }
    QPushButton *CancelButton() const { return cancel_; }

private:
    static constexpr int MinimumListWidth = 320;

    void Clear();
    // The list as wide as its widest line.
    void FitLines();
    void AddLine(const TLanDevice &device, const QString &itemName, bool enabled);
    void UpdateOk();

    QLabel *heading_;
    QListWidget *list_;
    QLabel *note_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace korvan
