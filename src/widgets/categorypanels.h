#pragma once

#include <QColor>
#include <QList>
#include <QScrollArea>

namespace korvan {

class TCategoryPanel;

// An ordered list of collapsible categories, one under the other in a scrolled column. Each
// category has a caption bar (bold caption on a gradient in the category's colours, a
// plus/minus sign) and one content panel below it. Collapsing and expanding are instant.
//
// Keyboard: the caption bars take the focus (giving the list the focus focuses the first
// one); Space or Enter toggles, Right or "+" expands, Left or "-" collapses, Up and Down move
// to the previous and next caption, Home and End to the first and last.
class TCategoryPanels : public QScrollArea
{
    Q_OBJECT

public:
    enum TOption {
        coGradientFill = 0x01,
        coShowCaptions = 0x02,
        coBoldCaptions = 0x04,
        coPlusMinus = 0x08,
        coCaptionBorder = 0x10, // a border around the caption bar only
    };
    Q_DECLARE_FLAGS(TOptions, TOption)

    enum TGradientDirection {
        gdHorizontal,
        gdVertical,
    };

    explicit TCategoryPanels(QWidget *parent = nullptr);
    ~TCategoryPanels() override;

    // Appends a category; the content panel (may be null) becomes its body and is reparented.
    TCategoryPanel *AddCategory(const QString &caption, QWidget *content = nullptr);
    int Count() const { return static_cast<int>(categories_.size()); }
    TCategoryPanel *Category(int index) const;
    int IndexOf(const TCategoryPanel *category) const;
    // The category whose body holds the widget, or null.
    TCategoryPanel *CategoryOf(const QWidget *widget) const;
    void CollapseAll();
    void ExpandAll();

    TOptions Options() const { return options_; }
    void SetOptions(TOptions options);
    TGradientDirection GradientDirection() const { return direction_; }
    void SetGradientDirection(TGradientDirection direction);

    // Defaults for the categories: the caption bar runs from CategoryColor to GradientColor,
    // the body is filled with BodyColor. A category may override its bar colours.
    QColor BodyColor() const { return bodyColor_; }
    QColor GradientColor() const { return gradientColor_; }
    QColor CategoryColor() const { return categoryColor_; }
    void SetBodyColor(const QColor &color);
    void SetGradientColor(const QColor &color);
    void SetCategoryColor(const QColor &color);

    // Moves the focus to the caption bar of another category (by offset from the one given,
    // clamped to the list); used by the caption bars' arrow keys.
    void FocusCategory(const TCategoryPanel *from, int offset);
    // Scrolls up or down so that the widget (a caption bar) is in view; never sideways, so a
    // list wider than its view keeps the left edge of its contents in sight.
    void RevealVertically(const QWidget *widget);

protected:
    // Tab and Shift+Tab: a caption bar is revealed up or down only; a control inside a
    // category is revealed as a scroll area does.
    bool focusNextPrevChild(bool next) override;

signals:
    void CategoryToggled(int index, bool collapsed);

private:
    void Restyle();
    // An expanded category whose content grows vertically (its size policy expands) takes
    // the height the list has left; otherwise the categories stay packed at the top.
    void UpdateStretch();

    QWidget *column_;
    QList<TCategoryPanel *> categories_;
    TOptions options_ = TOptions(coGradientFill | coShowCaptions | coBoldCaptions | coPlusMinus);
    TGradientDirection direction_ = gdHorizontal;
    QColor bodyColor_;
    QColor gradientColor_;
    QColor categoryColor_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCategoryPanels::TOptions)

} // namespace korvan
