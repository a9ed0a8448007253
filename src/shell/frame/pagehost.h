#pragma once

#include <exception>
#include <functional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "bound/boundtypes.h"
#include "devmem/landevices.h"
#include "kvframe.h"

namespace korvan {

class TLanDevice;
class TPageRegistry;

// What showing a page needs from the main window.
struct TShowContext
{
    // Runs the module's enabled read actions whose memory set holds that memory (inside the
    // main window's busy section). Empty: the device list reads that one memory of the module.
    std::function<void(TLanDevice &device, TMemoryLocation kind)> Read;
    // A read or refresh failed; the page is shown all the same.
    std::function<void(const std::exception &error)> Failed;
};

// The main window's central panel: it owns every page, shows one at a time and prepares each
// page it shows.
//
// Life of the pages: CreatePages creates every registered page (hidden, in registry order);
// Bind attaches their bound controls to the memory items once; ShowPage brings one to the
// front; a page is hidden only when another is shown, and keeps its values.
//
//     auto *host = new TPageHost(mainWindow);          // the central panel
//     host->CreatePages(registry, generalColor);
//     host->Bind(devices, statusText);                 // "Загрузка элементов: ..."
//     TShowContext context;
//     context.Read = [&](TLanDevice &d, TMemoryLocation kind) { /* run the read actions */ };
//     if (host->ShowPageForAction(action->objectName(), context))
//         /* history, modules window */;
//
// ShowPage(name) with the component name (the action's name without its leading "a"):
//  1. a name without a page changes nothing and returns false;
//  2. the current page gets Deactivate (also when it is shown again);
//  3. for each bound control of the page with a memory item: the module's availability
//     (IsPresent and HasAccess, asked once for consecutive controls of one module, and told to
//     the page through ModuleAvailability); an unread
//     settings memory (mlInt, mlExt, mlFlash) of an available module is read once through
//     Read; a message memory of an available module is refreshed once; each control is
//     enabled when its module is available and its value not read-only, and the panel holding
//     it follows the availability; a data item does the same to its widget and tells the page
//     (OnSetEnableEvent);
//  4. the page is shown, the others hidden, and the page gets Activate and becomes current.
class TPageHost : public QWidget
{
    Q_OBJECT

public:
    explicit TPageHost(QWidget *parent = nullptr);

    void CreatePages(const TPageRegistry &registry, const QColor &color);
    // Attaches every page's bound controls to their memory items.
    void Bind(TLanDevices &devices, const TBindHandler &handler = {});

    QList<TKVFrame *> Pages() const;
    TKVFrame *Page(const QString &componentName) const;
    TKVFrame *Current() const { return current_; }

    bool ShowPage(const QString &componentName, const TShowContext &context = {});
    bool ShowPageForAction(const QString &actionName, const TShowContext &context = {});
    // The link is gone: what the current page shows is no longer the modules'. Its controls
    // are disabled as for modules that cannot be asked, and the page is told
    // (ModuleAvailability false for each of its modules, then LinkLost). Showing it again
    // prepares it afresh.
    void LinkLost();

signals:
    void PageShown(TKVFrame *page);
    // A page asked for another page (TKVFrame::PageRequested).
    void PageRequested(const QString &actionName, int tag);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Prepare(TKVFrame &page, const TShowContext &context);

    QList<QPointer<TKVFrame>> pages_;
    QPointer<TKVFrame> current_;
};

} // namespace korvan
