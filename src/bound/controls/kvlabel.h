#pragma once

#include <QLabel>
#include <QList>
#include <QPixmap>

#include "bound/iboundcontrol.h"
#include "boundevents.h"

namespace korvan {

// An indicator: a lamp (a square marker, lit while Active) followed by the caption. The lamp
// shows one bit (StartBit of the byte at Addr), or whatever the page's OnLoad decides. With
// images set, the active or inactive image is drawn instead of the square. Never disabled by
// the read-only rule.
class TKVLabel : public QLabel, public IBoundControl
{
    Q_OBJECT

public:
    static constexpr int DefaultMarkerOffset = 8;

    explicit TKVLabel(QWidget *parent = nullptr);
    TKVLabel(const QString &text, QWidget *parent = nullptr);

    bool Active() const { return active_; }
    void SetActive(bool active);
    // Space between the lamp and the caption; values below 2 become 2.
    int MarkerOffset() const { return markerOffset_; }
    void SetMarkerOffset(int offset);
    QColor MarkerColor() const { return markerColor_; }
    void SetMarkerColor(const QColor &color);
    // Images for the lamp: image activeIndex while active, image 0 otherwise. An empty list
    // draws the square.
    void SetImages(const QList<QPixmap> &images, int activeIndex);
    // Side of the lamp square: the width of "W" in the label's font.
    int MarkerSize() const;
    // Where the lamp is drawn.
    QRect MarkerRect() const;

    TLoadDataEvent OnLoad;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return true; }
    void LoadData() override;
    void StoreData() override {}
    QString GetCaption() const override { return text(); }
    QString AsString() const override { return QString(); }
    void SetDefault() override {}
    void SyncValue(IBoundControl *, int) override {}

    // A colour with its HLS luminance (0 .. 240) moved by delta, as the lamp's shades are made.
    static QColor AdjustLuma(const QColor &color, int delta);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TComponentData binding_{this};
    bool active_ = false;
    int markerOffset_ = DefaultMarkerOffset;
    QColor markerColor_;
    QList<QPixmap> images_;
    int activeImage_ = 0;
};

} // namespace korvan
