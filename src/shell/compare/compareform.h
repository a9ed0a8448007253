#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QDialog>

#include "bound/boundtypes.h"
#include "catalogue/catalogue.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvan {

class TKVFrame;
class TLanDevices;
class TPageHost;

// "Сравнение с файлом": every setting of the modules a configuration file holds where the
// module (as its page shows it now, unwritten changes included), the file and the factory
// default are not all equal. Cells that differ from the module's value (and the module's,
// where it differs from the file) are marked; the lists filter by module and page.
//
// "Взять по умолчанию" puts the factory value of the selected rows into their pages' controls
// as an ordinary edit; "Взять из файла" puts the file's bits of each setting into the memory as
// an edit due for the module, and the pages show them. The memory is marked modified and
// nothing travels until it is written. A setting the module locks, or of a memory not
// read, is left alone. A double click asks for the setting on its page (GoTo).
class TCompareForm : public QDialog
{
    Q_OBJECT

public:
    enum TColumn { colSetting, colModule, colFile, colDefault, ColumnCount };

    TCompareForm(TPageHost &pages, TLanDevices &devices, QWidget *parent = nullptr);

    // Reads the file (EFile when it cannot be read), has the memories it holds read from the
    // modules when they are not yet (ReadMemory), and lists the rows.
    void Open(const QString &fileName);
    // Lists the rows again from the pages' current values.
    void Refresh();

    // Reads one memory of a module (the main window's read actions).
    std::function<void(int address, TMemoryLocation mem)> ReadMemory;

    QTreeWidget *Rows() const { return rows_; }
    QComboBox *ModuleFilter() const { return moduleFilter_; }
    QComboBox *PageFilter() const { return pageFilter_; }
    QLabel *Note() const { return note_; }
    // The setting a row stands for.
    const TSetting *SettingOf(const QTreeWidgetItem *item) const;

    // Take the file's or the factory value for the selected, shown rows; the number taken.
    int TakeFromFile();
    int TakeDefaults();

    // Where the view opens on a screen with this free area: most of it, in its middle.
    static QRect OpeningGeometry(const QRect &available);

    // Shows a setting's control on its (shown) page: its category opened, scrolled into view,
    // focused.
    static void FocusSetting(TKVFrame *page, const QString &component);

signals:
    // The user asks for the setting (page component name, control component name).
    void GoTo(const QString &page, const QString &component);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRow
    {
        const TSetting *Setting;
        QString Module;
        QString File;
        QString Default;
        bool Locked = false;
    };

    QObject *Component(const TSetting &setting) const;
    QString ModuleName(int address) const;
    // The memories of the file's modules as the program holds them now.
    TMemoryImages ModuleImages() const;
    void Fill();
    // The value columns as wide as their texts, each at most a fifth of the list, so every
    // column stays in view; the setting column takes the rest.
    void FitColumns();
    void ApplyFilters();
    void RefillFilters();
    int Take(bool defaults);

    TPageHost &pages_;
    TLanDevices &devices_;
    const TCatalogue &catalogue_;
    QString fileName_;
    QStringList problems_;
    std::map<std::pair<int, int>, TMemoryImage> file_;
    std::vector<TRow> list_;

    QComboBox *moduleFilter_;
    QComboBox *pageFilter_;
    QTreeWidget *rows_;
    QLabel *note_;
    QPushButton *takeFile_;
    QPushButton *takeDefault_;
};

} // namespace korvan
