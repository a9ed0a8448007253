#pragma once

#include <QProxyStyle>

namespace korvan {

// The program's style: the application's own (Fusion, or the one asked for with -style),
// except for the standard pictures of the window's frame that every start shows: the tool
// and menu bars' extension buttons and the docked windows' float and close buttons. Those
// are drawn when painted (TDrawnIcon). The style's own come from the icon theme and image
// files, and the first of them loads every image-format plugin before the window can be
// shown.
class TProgramStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Makes it the application's style; call once the application object exists.
    static void Install();

    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    explicit TProgramStyle(QStyle *base);
};

} // namespace korvan
