#pragma once

#include <functional>

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include "bound/iboundcontrol.h"
#include "boundevents.h"
#include "controlhelpers.h"
#include "groupbutton.h"
#include "labelposition.h"

class QButtonGroup;
class QGridLayout;

namespace korvan {

// A group of radio buttons, one per item, bound to a bit, two bits, a nibble, a byte or a bit
// field (stBitArray: MaxVal bits from StartBit, the other bits of the byte kept). The
// selected index is the value; the caption (left of the buttons or above them) turns bold while
// the selection differs from the default. With no button selected the group has no value: not
// bold, and its hint says so. No frame is drawn. Buttons fill the given number of
// columns column by column.
class TKVRadioGroup : public QGroupBox, public IBoundControl
{
    Q_OBJECT

public:
    explicit TKVRadioGroup(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    QStringList Items() const { return items_; }
    // Recreates the buttons; an index past the new end becomes the last item.
    void SetItems(const QStringList &items);
    int ItemIndex() const { return itemIndex_; }
    // Clamped to -1 .. item count - 1; a change checks the button and runs the change handling.
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns); // 1 .. 16
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition position);
    // Room left of the buttons for a caption on the left, widened when the caption needs more;
    // 0 means the caption's width.
    int ItemsLeft() const { return itemsLeft_; }
    void SetItemsLeft(int pixels);
    int Default() const { return default_; }
    void SetDefaultValue(int value);
    bool CaptionBold() const { return captionBold_; }
    // The caption shows the setting as changed but not written (italic, UnwrittenColor).
    void SetUnwritten(bool on);
    bool Unwritten() const { return unwritten_; }
    TGroupButton *Button(int index) const;
    // The width the caption needs in its widest form (bold, bold italic).
    int CaptionWidth() const;
    // The caption's font as it is drawn now (bold, italic) and where it is drawn.
    QFont CaptionFont() const;
    QRect CaptionRect() const;
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    // Asked by the buttons before the selection may change; always allowed.
    virtual bool CanModify() const { return true; }

    // stByte values pass through these when assigned.
    TLoadIntIntEvent OnLoad;
    // The value as text when the page shows more than the selected item (a code without an
    // item of its own, told beside the group), also without a selected item; without it
    // AsString is the selected item's text.
    std::function<QString(int index)> ValueText;
    TStoreIntIntEvent OnStore;
    // Called after each change of the selection, with the change handling done.
    TNotifyEvent OnChange;

    TComponentData &Binding() override { return binding_; }
    const TComponentData &Binding() const override { return binding_; }
    QString ComponentName() const override { return objectName(); }
    bool IsDefault() const override { return itemIndex_ == default_; }
    bool HasValue() const override { return itemIndex_ >= 0; }
    // Raises "%s: Недопустимый тип данных (%d)" for a type other than stBit .. stByte and
    // stBitArray.
    void LoadData() override;
    // Writes only while enabled and while an item is selected.
    void StoreData() override;
    QString GetCaption() const override { return caption_; }
    QString AsString() const override;
    void SetDefault() override { SetItemIndex(default_); }
    void SyncValue(IBoundControl *sender, int value) override;

signals:
    void ItemIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void RebuildButtons();
    void Arrange();
    void ButtonToggled(int id, bool checked);
    void Clicked();
    void UpdateCaptionStyle();
    int CaptionReserve() const;

    TComponentData binding_{this};
    TValueMark *mark_;
    QString caption_;
    QStringList items_;
    QList<TGroupButton *> buttons_;
    QButtonGroup *group_;
    QGridLayout *grid_;
    int itemIndex_ = -1;
    int columns_ = 1;
    TLabelPosition labelPosition_ = lpLeft;
    int itemsLeft_ = 0;
    int default_ = 0;
    bool updating_ = false;
    bool captionBold_ = false;
    bool unwritten_ = false;
};

} // namespace korvan
