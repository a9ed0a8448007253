#pragma once

#include <cstdint>

#include <QDockWidget>
#include <QList>

class QFrame;

namespace korvan {

class TKVData;
class TLampButton;

// The indicator window ("Индикатор", component name IndicatorForm): a dockable panel of
// lamps for the main unit's outputs and inputs, outputs first, a divider, then the inputs.
// The lamps run down in columns, as many columns as the window's height needs, so every lamp
// is always in sight; each names its signal in its hint, lit or not. Its data item KVData1 is bound
// to the main unit's message memory (bus address 2, mlMsg, address 0, 127 bytes); each byte it
// loads lights or darkens the lamp whose tag is the byte's index.
//
// Wiring: the main window binds the form like a page (TLanDevices::BindControls finds the
// data item among its children); the message memory then drives the lamps.
class TIndicatorForm : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int DividerTag = 255;

    explicit TIndicatorForm(QWidget *parent = nullptr);

    // A byte of the message memory: the first lamp tagged index is lit (pressed) for a
    // non-zero byte and darkened (released) for zero; no lamp, no change.
    void LampUpdate(std::uint8_t value, int index);
    // The link is gone: what the lamps showed came over it, so every lamp goes dark until the
    // main unit reports again.
    void LinkLost();

    TLampButton *LampByTag(int tag) const;
    const QList<TLampButton *> &Lamps() const { return lamps_; }
    TKVData *DataItem() const { return data_; }
    // The panel of lamps ("ToolBar1") and its divider ("tbDivider").
    QWidget *ToolBar() const { return toolBar_; }
    QFrame *Divider() const { return divider_; }
    // The panel's items in order: the lamps and the divider.
    QList<QWidget *> Items() const;

private:
    QWidget *toolBar_;
    QFrame *divider_ = nullptr;
    TKVData *data_;
    QList<TLampButton *> lamps_;
};

} // namespace korvan
