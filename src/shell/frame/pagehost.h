#pragma once

#include <exception>
#include <functional>
#include <map>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "bound/boundtypes.h"
#include "devmem/landevices.h"
#include "kvframe.h"
#include "pageregistry.h"

namespace korvan {

class TLanDevice;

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
// Life of the pages: CreatePages takes the registered pages; Bind builds them (hidden, in
// registry order) and attaches their bound controls to the memory items once. A window that
// builds them later names the device list with SetDevices instead: BuildPages, which Pages()
// and Page() run first, then builds and binds them all together. Never only some: a memory
// item reads, clears and writes just the bytes its bound controls cover, so nothing may use
// the device list before the pages are built. ShowPage brings one page to the front; a page
// is hidden only when another is shown, and keeps its values.
//
//     auto *host = new TPageHost(mainWindow);          // the central panel
//     host->CreatePages(registry, generalColor);       // nothing built yet
//     host->Bind(devices, statusText);                 // built, "Загрузка элементов: ..."
//  or
//     host->SetDevices(devices, statusText);           // still nothing built
//     host->BuildPages();                              // when the window is on the screen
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

    // Takes the pages to build; none is built yet.
    void CreatePages(const TPageRegistry &registry, const QColor &color);
    // The device list the pages' bound controls are attached to when they are built; nothing
    // is built now.
    void SetDevices(TLanDevices &devices, const TBindHandler &handler = {});
    // Builds every page not built yet and attaches every page's bound controls to their
    // memory items, now.
    void Bind(TLanDevices &devices, const TBindHandler &handler = {});
    // The device list goes away: pages built from now on stay unbound.
    void Unbind() { devices_ = nullptr; }
    // Builds every page not built yet and binds it; PagesBuilt follows the first time.
    void BuildPages() const;
    bool PagesReady() const { return built_; }

    // Every page (built first).
    QList<TKVFrame *> Pages() const;
    TKVFrame *Page(const QString &componentName) const;
    // The component names of the pages, in creation order, whether built or not.
    QStringList PageNames() const;
    TKVFrame *Current() const { return current_; }

    bool ShowPage(const QString &componentName, const TShowContext &context = {});
    bool ShowPageForAction(const QString &actionName, const TShowContext &context = {});
    // The link is gone: what the current page shows is no longer the modules'. Its controls
    // are disabled as for modules that cannot be asked, and the page is told
    // (ModuleAvailability false for each of its modules, then LinkLost). Showing it again
    // prepares it afresh.
    void LinkLost();
    // Whether the current page was made ready while the module's availability (present and
    // granting access) was otherwise than `available`: the link has come back, or access has
    // been granted or refused since. Showing the page again brings it up to date.
    bool CurrentPageDiffers(std::uint8_t address, bool available) const;

signals:
    // Every page now exists and is bound.
    void PagesBuilt();
    void PageShown(TKVFrame *page);
    // A page asked for another page (TKVFrame::PageRequested).
    void PageRequested(const QString &actionName, int tag);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Prepare(TKVFrame &page, const TShowContext &context);

    QList<TKVFrame *> BuiltPages() const;

    // The pages are built on first use, by whoever asks first.
    mutable std::vector<TPageRegistry::TEntry> entries_;
    QColor color_;
    TLanDevices *devices_ = nullptr;
    TBindHandler bindHandler_;
    mutable bool built_ = false;
    mutable bool building_ = false;
    mutable QList<QPointer<TKVFrame>> pages_;
    QPointer<TKVFrame> current_;
    // The availability of each module the current page was made ready with.
    std::map<std::uint8_t, bool> preparedWith_;
};

} // namespace korvan
