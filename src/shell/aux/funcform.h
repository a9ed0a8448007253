#pragma once

#include <functional>

#include <QDialog>

#include "funcvalues.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvan {

class TAdapter;
class TCategoryPanels;
class TColorBox;
class TElementsForm;

// The program settings dialog ("Свойства программы"): layout switches, the adapter port and
// the boot loader's port, the update server, the colours of the windows and of the log's
// messages, grouped in a category list.
//
// Wiring (aShowFunc): Load(values from the options), exec, and on Accepted Apply(values)
// and copy them back into the options. Apply also recolours the modules window given with
// SetElementsForm, hands LogHeaderColor to OnLogHeaderColor (the log window), runs
// OnDefaultLayout once when "Вернуть стандартное расположение " is checked (the main window
// restores the layout with the default requested) and gives the port to the adapter with
// SetDescription. The help button emits helpRequested (connect it to aHelp).
class TFuncForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 79;
    // Colour indexes with a colour box "cbColor<index>": the general colour and the log
    // colours of the modules' messages.
    static constexpr int EditedColors[] = {0, 2, 3, 4, 14, 20, 21, 22, 23};

    explicit TFuncForm(TAdapter *adapter, QWidget *parent = nullptr);

    void SetElementsForm(TElementsForm *form) { elements_ = form; }
    void Load(const TFuncValues &values);
    void Apply(TFuncValues &values);

    // The adapter choices: the current description first, the FTDI adapter's description,
    // the serial devices found on this computer, and "sim" for the simulated system.
    static QStringList PortChoices(const QString &current);
    // The boot loader choices: the current one first, the loader's USB description and the
    // serial devices found on this computer.
    static QStringList BootPortChoices(const QString &current);

    std::function<void()> OnDefaultLayout;
    std::function<void(int bgr)> OnLogHeaderColor;

    QCheckBox *SaveLayoutBox() const { return saveLayout_; }
    QCheckBox *DefaultLayoutBox() const { return defaultLayout_; }
    QCheckBox *DataLostBox() const { return dataLost_; }
    QComboBox *PortBox() const { return port_; }
    QComboBox *BootPortBox() const { return bootPort_; }
    QLineEdit *UpdateHostEdit() const { return updateHost_; }
    QLineEdit *UpdateUserEdit() const { return updateUser_; }
    QLineEdit *UpdatePasswordEdit() const { return updatePassword_; }
    QCheckBox *UpdateUseHttpBox() const { return updateUseHttp_; }
    QLineEdit *UpdateVersionFileEdit() const { return updateVersionFile_; }
    QLineEdit *UpdatePageEdit() const { return updatePage_; }
    QSpinBox *UpdateTimeoutBox() const { return updateTimeout_; } // seconds
    // A colour box by index (cbColor<index>), or nullptr when the dialog has none.
    TColorBox *ColorBox(int index) const;
    TColorBox *ModuleNameColorBox() const { return moduleName_; }
    TColorBox *ModuleNameGrColorBox() const { return moduleNameGr_; }
    TColorBox *LogHeaderColorBox() const { return logHeader_; }
    TCategoryPanels *Categories() const { return categories_; }
    QPushButton *OkButton() const { return ok_; }
    QPushButton *CancelButton() const { return cancel_; }
    QPushButton *HelpButton() const { return help_; }

signals:
    void helpRequested();

private:
    TAdapter *adapter_;
    TElementsForm *elements_ = nullptr;
    TCategoryPanels *categories_;
    QCheckBox *saveLayout_;
    QCheckBox *defaultLayout_;
    QCheckBox *dataLost_;
    QComboBox *port_;
    QComboBox *bootPort_;
    QLineEdit *updateHost_;
    QLineEdit *updateUser_;
    QLineEdit *updatePassword_;
    QCheckBox *updateUseHttp_;
    QLineEdit *updateVersionFile_;
    QLineEdit *updatePage_;
    QSpinBox *updateTimeout_;
    TColorBox *moduleName_ = nullptr;
    TColorBox *moduleNameGr_ = nullptr;
    TColorBox *logHeader_ = nullptr;
    QPushButton *ok_;
    QPushButton *cancel_;
    QPushButton *help_;
};

} // namespace korvan
