#pragma once

#include <cstdint>
#include <functional>

#include <QDialog>
#include <QPixmap>

#include "buslink/adapter.h"

class QLabel;
class QRadioButton;

namespace korvan {

// The paint box of the tachometer window: a picture the window draws into column by column;
// a paint event copies only the part asked for.
class TGraphBox : public QWidget
{
    Q_OBJECT

public:
    explicit TGraphBox(QWidget *parent = nullptr);

    QPixmap &Canvas() { return canvas_; }
    const QPixmap &Canvas() const { return canvas_; }
    // Repaints of the box since it was created, for tests and benchmarks.
    int Repaints() const { return repaints_; }
    // The part the last paint event drew.
    QRect LastPainted() const { return lastPainted_; }

signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap canvas_;
    int repaints_ = 0;
    QRect lastPainted_;
};

// "Данные тахометра": plots the tachometer signal the main unit streams over the bus (command
// 4 from address 2 to address 1). While shown it is the adapter's message hook: it takes the
// stream's messages (they are not logged) and passes every other message on to the hook it
// replaced, which it puts back when it closes. It asks the main unit to start the stream when
// shown and to stop it when closed.
class TMainGraph : public QDialog
{
    Q_OBJECT

public:
    // Full-scale values of "1:1", "8:1" and "16:1".
    static constexpr int Scale1 = 8192;
    static constexpr int Scale8 = 1024;
    static constexpr int Scale16 = 512;

    TMainGraph(TAdapter &adapter, std::uint8_t mode, QWidget *parent = nullptr);
    ~TMainGraph() override;

    // Plots one value at the current column and moves the cursor on.
    void Plot(int value);

    int Column() const { return x_; }
    int Scale() const { return scale_; }
    double Factor() const { return factor_; }
    int LastValue() const { return last_; }
    int Plotted() const { return plotted_; }
    TGraphBox *Box() const { return box_; }
    // The line under the plot: "нет связи" when there is no link.
    QString StatusText() const;

    static constexpr QRgb PlotColor = 0xFF0000FF;
    static constexpr QRgb CursorColor = 0xFFFFFFFF;

    // Tells the user that the stream could not be stopped; a message box unless replaced.
    std::function<void(const QString &text)> OnReport;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Start();
    void Stop();
    void SetScale(int scale);
    void FindSignal();
    void Recompute();
    void ClearCanvas();
    void Hook(TAdapter &adapter, const TLanMsg &msg, bool &handled);

    TAdapter &adapter_;
    std::uint8_t mode_;
    TGraphBox *box_;
    QLabel *status_;
    QRadioButton *scale16_;
    TAdapter::TMessageHook saved_;
    bool running_ = false;
    bool startSent_ = false;
    int x_ = 0;
    int scale_ = Scale16;
    double factor_ = 0;
    int last_ = 0;
    int plotted_ = 0;
};

} // namespace korvan
