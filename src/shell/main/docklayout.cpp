/*
 * Translates between the main window's dock arrangement and the stored layout string. Capture
 * records floating forms under their object names and groups docked forms by area, sorted by
 * position. It then writes nested name=value lists plus the window's own saveState in hexadecimal.
 * Apply reads the same structure back in this order: it docks each listed client in its panel's
 * area, sizes the visible ones to the panel's stored width or height, and then floats the listed
 * floating forms. It restores the hex state last, after the lists have been applied. Forms are
 * matched by object name, ignoring case, and names not among the forms are skipped.
 */
#include "docklayout.h"

#include <algorithm>
#include <map>

#include <QDockWidget>
#include <QMainWindow>

#include "commatext.h"
#include "windowinfo.h"

namespace korvan {

namespace {

// Keys of the top-level list and of each panel. Lookups through TNameValueList compare them
// without case.
const QString kFloating = QStringLiteral("FloatingDockForms");
const QString kPanels = QStringLiteral("DockPanels");
const QString kClients = QStringLiteral("DockClients");
const QString kState = QStringLiteral("State");

// Compares object names without case; null entries are skipped and the first match wins.
QDockWidget *FindForm(const QList<QDockWidget *> &forms, const QString &name)
{
    for (QDockWidget *form : forms) {
        if (form && form->objectName().compare(name, Qt::CaseInsensitive) == 0) return form;
    }
    return nullptr;
}

// True for the top and bottom areas, where clients sit side by side.
bool Horizontal(Qt::DockWidgetArea area)
{
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

} // namespace

QString TDockLayout::DefaultLayout()
{
    // The whole default layout as one quoted comma list; each nesting level doubles the quotes
    // again. The text has no State item, so Apply sets the windows from the lists alone. Apply
    // does not read the iWidth and DockingData items.
    return QString::fromLatin1(
        R"("DockPanels=""DockLeft=""""DockClients=""""""""ElementsForm=Left=24,Top=120,Width=204,Heig)"
        R"(ht=632,Visible=TRUE,Floating=FALSE"""""""""""",Width=204,Height=644,iWidth=204,DockingData)"
        R"(=0000080000000000000000000000000000000000000000000000000100000000000000000C000000456C656D6)"
        R"(56E7473466F726DFFFFFFFF"",""DockRight=""""DockClients=""""""""IndicatorForm=Left=853,Top=1)"
        R"(20,Width=68,Height=632,Visible=TRUE,Floating=FALSE"""""""""""",Width=68,Height=644,iWidth=)"
        R"(68,DockingData=0000080000000000000000000000000000000000000000000000000100000000000000000D0)"
        R"(00000496E64696361746F72466F726DFFFFFFFF"",""DockBottom=""""DockClients=""""""""LogForm=Lef)"
        R"(t=36,Top=755,Width=885,Height=119,Visible=TRUE,Floating=FALSE"""""""""""",Width=897,Height)"
        R"(=119,iWidth=707,DockingData=00000800000200000000810300000000000002770000000000000001000000)"
        R"(0081030000070000004C6F67466F726DFFFFFFFF""",Version=1)");
}

QString TDockLayout::PanelName(Qt::DockWidgetArea area)
{
    // These are the DockPanels keys. Any other area, including none, gives an empty name.
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return QStringLiteral("DockLeft");
    case Qt::RightDockWidgetArea:
        return QStringLiteral("DockRight");
    case Qt::BottomDockWidgetArea:
        return QStringLiteral("DockBottom");
    case Qt::TopDockWidgetArea:
        return QStringLiteral("DockTop");
    default:
        return {};
    }
}

Qt::DockWidgetArea TDockLayout::PanelArea(const QString &name)
{
    // The inverse of PanelName, found by trying each of the four areas in turn.
    for (Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                    Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea}) {
        if (PanelName(area).compare(name, Qt::CaseInsensitive) == 0) return area;
    }
    return Qt::NoDockWidgetArea;
}

bool TDockLayout::Apply(QMainWindow &window, const QList<QDockWidget *> &forms, const QString &text)
{
    const TNameValueList layout(text);
    // Without either top-level key the text holds no layout. Returning here, before any change,
    // leaves the window as it was.
    if (!layout.Has(kPanels) && !layout.Has(kFloating)) return false;

    const TNameValueList panels(layout.Value(kPanels));
    for (const QString &panelName : panels.Names()) {
        const Qt::DockWidgetArea area = PanelArea(panelName);
        // Panel names that match no area are ignored.
        if (area == Qt::NoDockWidgetArea) continue;
        const TNameValueList panel(panels.Value(panelName));
        const TNameValueList clients(panel.Value(kClients));
        QList<QDockWidget *> shown;
        for (const QString &clientName : clients.Names()) {
            QDockWidget *form = FindForm(forms, clientName);
            if (!form) continue;
            const TWindowInfo info = TWindowInfo::Parse(clients.Value(clientName));
            // Each client is made docked and then added to the panel's area, so clients are added
            // in the list's order.
            form->setFloating(false);
            window.addDockWidget(area, form, Horizontal(area) ? Qt::Horizontal : Qt::Vertical);
            form->setVisible(info.Visible);
            // Only visible clients take part in the resize below.
            if (info.Visible) shown.append(form);
        }
        if (shown.isEmpty()) continue;
        // The panel's size across the window edge: width at the sides, height at the bottom.
        const int size = Horizontal(area) ? panel.Int(QStringLiteral("Height"), 0)
                                          : panel.Int(QStringLiteral("Width"), 0);
        // A missing or zero size leaves Qt's own sizing. For example, the default DockLeft panel
        // gives ElementsForm a width of 204.
        if (size > 0) {
            QList<int> sizes(shown.size(), size);
            window.resizeDocks(shown, sizes, Horizontal(area) ? Qt::Vertical : Qt::Horizontal);
        }
    }

    const TNameValueList floating(layout.Value(kFloating));
    for (const QString &name : floating.Names()) {
        QDockWidget *form = FindForm(forms, name);
        if (!form) continue;
        const TWindowInfo info = TWindowInfo::Parse(floating.Value(name));
        // A form not yet in any dock area is first added on the left, so it belongs to the
        // window's docks before it floats.
        if (window.dockWidgetArea(form) == Qt::NoDockWidgetArea)
            window.addDockWidget(Qt::LeftDockWidgetArea, form);
        form->setFloating(true);
        // info.Rect() gives the stored rectangle, which Capture records in screen coordinates.
        form->setGeometry(info.Rect());
        form->setVisible(info.Visible);
    }

    // A missing State gives an empty array, so restoreState is skipped and the lists alone decide
    // the layout.
    const QByteArray state = QByteArray::fromHex(layout.Value(kState).toLatin1());
    if (!state.isEmpty()) window.restoreState(state);
    return true;
}

QString TDockLayout::Capture(const QMainWindow &window, const QList<QDockWidget *> &forms)
{
    TNameValueList floating;
    std::map<Qt::DockWidgetArea, std::vector<QDockWidget *>> docked;
    for (QDockWidget *form : forms) {
        if (!form) continue;
        if (form->isFloating()) {
            TWindowInfo info;
            info.SetRect(form->geometry());
            info.Visible = !form->isHidden();
            info.Floating = true;
            floating.Add(form->objectName(), info.ToString(false));
        } else {
            // A form that was never added to the window is grouped under NoDockWidgetArea. The
            // loop below never visits that area, so such a form is not stored.
            docked[window.dockWidgetArea(form)].push_back(form);
        }
    }

    TNameValueList panels;
    for (Qt::DockWidgetArea area : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
                                    Qt::BottomDockWidgetArea, Qt::TopDockWidgetArea}) {
        auto it = docked.find(area);
        if (it == docked.end()) continue;
        std::vector<QDockWidget *> &clients = it->second;
        // Clients in their order along the panel.
        std::stable_sort(clients.begin(), clients.end(), [area](QDockWidget *a, QDockWidget *b) {
            return Horizontal(area) ? a->x() < b->x() : a->y() < b->y();
        });
        TNameValueList clientList;
        QRect bounds;
        for (QDockWidget *form : clients) {
            TWindowInfo info;
            // Client rectangles are stored in screen coordinates, like floating ones. bounds, by
            // contrast, unites geometry relative to the parent, since only its width and height
            // are stored.
            const QPoint topLeft = form->mapToGlobal(QPoint(0, 0));
            info.SetRect(QRect(topLeft, form->size()));
            info.Visible = !form->isHidden();
            info.Floating = false;
            clientList.Add(form->objectName(), info.ToString(false));
            if (info.Visible) bounds = bounds.united(form->geometry());
        }
        TNameValueList panel;
        panel.Add(kClients, clientList.ToString());
        // Width and Height span the visible clients. With none visible both are 0, and Apply
        // treats that as no size.
        panel.Add(QStringLiteral("Width"), bounds.width());
        panel.Add(QStringLiteral("Height"), bounds.height());
        panel.Add(QStringLiteral("iWidth"), bounds.width());
        panels.Add(PanelName(area), panel.ToString());
    }

    TNameValueList layout;
    layout.Add(kFloating, floating.ToString());
    layout.Add(kPanels, panels.ToString());
    // OtherHosts is always written empty and Version as 1; Apply reads neither of them.
    layout.Add(QStringLiteral("OtherHosts"), QString());
    layout.Add(QStringLiteral("Version"), 1);
    // The state is stored as upper-case hex, which Apply decodes with fromHex.
    layout.Add(kState, QString::fromLatin1(window.saveState().toHex().toUpper()));
    return layout.ToString();
}

} // namespace korvan
