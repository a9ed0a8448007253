#pragma once

#include <cstdint>

#include <QDockWidget>
#include <QList>

class QToolBar;

namespace korvan {

class TKVData;
class TLampButton;

// The indicator window ("Индикатор", component name IndicatorForm): a dockable column of
// lamps for the main unit's outputs and inputs. Its data item KVData1 is bound to the main
// unit's message memory (bus address 2, mlMsg, address 0, 127 bytes); each byte it loads
// lights or darkens the lamp whose tag is the byte's index.
//
// Wiring: the main window binds the form like a page (TLanDevices::BindControls finds the
// data item among its children); the message memory then drives the lamps.
class TIndicatorForm : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int DividerTag = 255;

    explicit TIndicatorForm(QWidget *parent = nullptr);

    // A byte of the message memory: the first lamp tagged index is lit (pressed, enabled)
    // for a non-zero byte and darkened (released, disabled) for zero; no lamp, no change.
    void LampUpdate(std::uint8_t value, int index);

    TLampButton *LampByTag(int tag) const;
    const QList<TLampButton *> &Lamps() const { return lamps_; }
    TKVData *DataItem() const { return data_; }
    QToolBar *ToolBar() const { return toolBar_; }

private:
    QToolBar *toolBar_;
    TKVData *data_;
    QList<TLampButton *> lamps_;
};

} // namespace korvan
