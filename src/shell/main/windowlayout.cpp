/*
 * Saves and restores the main window's layout in a TRegDef store: the window's normal size and
 * position, the docking layout captured by TDockLayout, one TWindowInfo text per tool window, the
 * modules window's category states and the current page. Restore places the window first, then
 * applies the docking layout, and only then places floating tool windows from their infos, so the
 * docking does not override them. Optional parts of TLayoutForms, as null forms or empty
 * callbacks, are skipped. Both Restore and ApplyDefault suspend window updates for their whole run
 * through TUpdatesSuspended.
 */
#include "windowlayout.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "docklayout.h"
#include "regdef.h"
#include "windowinfo.h"

namespace korvan {

namespace {

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kDockData = QStringLiteral("dockData");

QList<QDockWidget *> FormList(const TLayoutForms &forms)
{
    QList<QDockWidget *> list;
    // Null forms are left out, and the order Elements, Log, Indicator is the order handed to
    // TDockLayout.
    for (QDockWidget *form : {forms.Elements, forms.Log, forms.Indicator}) {
        if (form) list.append(form);
    }
    return list;
}

QString InfoName(const QDockWidget &form)
{
    // For example, a form named LogForm is stored under LogFormInfo.
    return form.objectName() + QStringLiteral("Info");
}

const QString kSelector = QStringLiteral("Selector");
const QString kPage = QStringLiteral("Page");

void RestoreInfo(QDockWidget *form, const TRegDef &reg, bool defaultRequested)
{
    if (!form) return;
    const QString def = TWindowLayout::DefaultInfo(form->objectName());
    QString text = reg.ReadString(InfoName(*form), def);
    // A stored empty text, or a request for the default, falls back to the form's default info.
    if (text.isEmpty() || defaultRequested) text = def;
    const TWindowInfo info = TWindowInfo::Parse(text);
    // A docked window is placed by the docking layout.
    if (!info.Floating) return;
    form->setFloating(true);
    form->setGeometry(info.Rect());
}

void SaveInfo(const QMainWindow &window, QDockWidget *form, TRegDef &reg)
{
    if (!form) return;
    TWindowInfo info;
    info.SetRect(form->geometry());
    info.Visible = !form->isHidden();
    info.Floating = form->isFloating();
    // Only a docked form records its panel, taken from the dock area the main window reports for
    // it.
    info.DockSite = info.Floating ? QString() : TDockLayout::PanelName(window.dockWidgetArea(form));
    reg.WriteString(InfoName(*form), info.ToString());
}

// Turns off repaints of a widget while in scope and then puts back the state it found, so a nested
// or early return cannot leave updates off.
class TUpdatesSuspended
{
public:
    explicit TUpdatesSuspended(QWidget &widget) : widget_(widget), was_(widget.updatesEnabled())
    {
        widget_.setUpdatesEnabled(false);
    }
    ~TUpdatesSuspended() { widget_.setUpdatesEnabled(was_); }
    TUpdatesSuspended(const TUpdatesSuspended &) = delete;
    TUpdatesSuspended &operator=(const TUpdatesSuspended &) = delete;

private:
    QWidget &widget_;
    bool was_;
};

} // namespace

QString TWindowLayout::DefaultInfo(const QString &formName)
{
    if (formName == QLatin1String("LogForm"))
        return QStringLiteral(
            "Left=107,Top=23,Width=525,Height=86,Visible=TRUE,Floating=FALSE,DockSite=DockBottom");
    if (formName == QLatin1String("ElementsForm"))
        return QStringLiteral(
            "Left=0,Top=23,Width=204,Height=269,Visible=TRUE,Floating=FALSE,DockSite=DockLeft");
    if (formName == QLatin1String("IndicatorForm"))
        return QStringLiteral(
            "Left=0,Top=12,Width=68,Height=632,Visible=TRUE,Floating=FALSE,DockSite=DockRight");
    // Any other form name gets an empty text.
    return {};
}

void TWindowLayout::MoveOntoScreen(QWidget &window)
{
    // The screen is looked for at the frame's centre, then as the window's own screen, then as the
    // primary one. With none of these the window is left alone.
    QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen) screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    // The frame adds title bar and borders to the client size. resize takes a client size, so this
    // extra is subtracted when shrinking.
    const QSize extra = frame.size() - window.size();
    if (frame.width() > avail.width() || frame.height() > avail.height()) {
        window.resize(std::min(frame.width(), avail.width()) - extra.width(),
                      std::min(frame.height(), avail.height()) - extra.height());
        frame = window.frameGeometry();
    }
    int x = frame.x();
    int y = frame.y();
    // QRect::right() is x + width - 1. For example, with an available area 1920 wide and a frame
    // at x 1800, 400 wide, x becomes 1919 - 400 + 1 = 1520.
    if (frame.right() > avail.right()) x = avail.right() - frame.width() + 1;
    if (frame.bottom() > avail.bottom()) y = avail.bottom() - frame.height() + 1;
    // The left and top edges are clamped last, so they stay on screen even if the right or bottom
    // edge cannot.
    x = std::max(x, avail.left());
    y = std::max(y, avail.top());
    if (x != frame.x() || y != frame.y()) window.move(x, y);
}

QRect TWindowLayout::FirstStartGeometry(const QRect &available)
{
    // For example, an area of 1920 x 1080 bounds to 1824 x 1026, so the result is 1280 x 800 at
    // (320, 140). An area of 1024 x 768 gives 972 x 729 at (26, 19).
    const QSize most(available.width() * 19 / 20, available.height() * 19 / 20);
    const QSize size = QSize(FirstStartWidth, FirstStartHeight).boundedTo(most);
    return {available.x() + (available.width() - size.width()) / 2,
            available.y() + (available.height() - size.height()) / 2, size.width(), size.height()};
}

namespace {

void PlaceForFirstStart(QMainWindow &window)
{
    QScreen *screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all the window takes 1216 x 760 at (32, 20) of an assumed 1280 x 800 area.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QRect place = TWindowLayout::FirstStartGeometry(available);
    window.resize(place.size());
    window.move(place.topLeft());
}

} // namespace

void TWindowLayout::ApplyDefault(QMainWindow &window, const TLayoutForms &forms)
{
    TUpdatesSuspended suspended(window);
    PlaceForFirstStart(window);
    MoveOntoScreen(window);
    TDockLayout::Apply(window, FormList(forms), TDockLayout::DefaultLayout());
}

void TWindowLayout::Restore(QMainWindow &window, const TLayoutForms &forms, TRegDef &reg,
                            bool defaultRequested)
{
    TUpdatesSuspended suspended(window);
    // Size and position are taken only when both Width and Height are stored. A missing Left or
    // Top reads as 0.
    if (reg.ValueExists(kWidth) && reg.ValueExists(kHeight)) {
        window.resize(reg.ReadInteger(kWidth, FirstStartWidth),
                      reg.ReadInteger(kHeight, FirstStartHeight));
        window.move(reg.ReadInteger(kLeft, 0), reg.ReadInteger(kTop, 0));
    } else {
        PlaceForFirstStart(window);
    }
    // A stored place from another screen setup may lie off screen, so it is pulled back onto one.
    MoveOntoScreen(window);

    const QList<QDockWidget *> list = FormList(forms);
    bool loaded = false;
    if (!defaultRequested && reg.ValueExists(kDockData))
        loaded = TDockLayout::Apply(window, list, reg.ReadString(kDockData, QString()));
    // A stored docking layout that Apply rejects falls back to the default layout as well.
    if (!loaded || defaultRequested) TDockLayout::Apply(window, list, TDockLayout::DefaultLayout());

    RestoreInfo(forms.Log, reg, defaultRequested);
    RestoreInfo(forms.Elements, reg, defaultRequested);
    // Both callbacks and a stored Selector are needed. The count is taken from the categories as
    // they are now, so the stored text is read to the current number of categories.
    if (forms.CategoryStates && forms.SetCategoryStates && reg.ValueExists(kSelector)) {
        const int count = static_cast<int>(forms.CategoryStates().size());
        forms.SetCategoryStates(ParseSelector(reg.ReadString(kSelector, QString()), count));
    }
    if (forms.RestoreLogValues) forms.RestoreLogValues(reg);
    RestoreInfo(forms.Indicator, reg, defaultRequested);
}

void TWindowLayout::Save(const QMainWindow &window, const TLayoutForms &forms, TRegDef &reg)
{
    // While maximised or minimised the normal geometry is stored, so the next start opens with the
    // restored size.
    const QRect normal = window.isMaximized() || window.isMinimized()
                             ? window.normalGeometry()
                             : QRect(window.pos(), window.size());
    reg.WriteInteger(kWidth, normal.width());
    reg.WriteInteger(kHeight, normal.height());
    reg.WriteInteger(kLeft, normal.x());
    reg.WriteInteger(kTop, normal.y());
    reg.WriteString(kDockData, TDockLayout::Capture(window, FormList(forms)));

    SaveInfo(window, forms.Elements, reg);
    if (forms.CategoryStates) reg.WriteString(kSelector, FormatSelector(forms.CategoryStates()));
    SaveInfo(window, forms.Log, reg);
    SaveInfo(window, forms.Indicator, reg);
    if (forms.SaveLogValues) forms.SaveLogValues(reg);
    // Without the callback no Page value is written, and an older stored one stays.
    if (forms.CurrentPage) reg.WriteString(kPage, forms.CurrentPage());
}

QString TWindowLayout::StoredPage(TRegDef &reg)
{
    return reg.ReadString(kPage, QString());
}

} // namespace korvan
