#pragma once

#include <QDialog>

#include "devmem/memlist.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace korvan {

class TFileRW;
class TLanDevices;

// "Выбор элементов": the memories a configuration-file command works on, one checkable line
// "<device> -> <memory>" each. OK is enabled while some line is checked. Lines of a module
// that is absent or locked are grey and cannot be checked.
class TItemChooser : public QDialog
{
    Q_OBJECT

public:
    explicit TItemChooser(QWidget *parent = nullptr);

    // Before saving: every storable, completely read, non-empty memory of every present,
    // unlocked module, checked.
    void FillFromDevices(TLanDevices &devices);
    // Before loading: the memories the file holds data for, in the file's section order.
    // False when the file holds nothing the catalogue knows (the dialog then only tells so).
    bool FillFromFile(const TFileRW &file, TLanDevices &devices);
    TMemList CollectSelected(const TLanDevices &devices) const;

    QListWidget *List() const { return list_; }
    QPushButton *OkButton() const { return ok_; }

private:
    void AddLine(const QString &device, const QString &item, bool enabled);
    void UpdateOk();

    QLabel *heading_;
    QListWidget *list_;
    QLabel *note_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace korvan
