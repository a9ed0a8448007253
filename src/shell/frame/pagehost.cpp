/*
 * Builds the registered pages on first need, shows one at a time and makes each one ready before
 * it is shown. CreatePages stores the registry's entries. BuildPages runs each factory once, names
 * the page, sizes and hides it, forwards its PageRequested, and only then binds every control
 * through the device list. ShowPage looks the page up, deactivates the current one and runs
 * Prepare. Prepare walks the page's bound components, reads unread settings memories and refreshes
 * message memories at most once each, and enables controls and their panels. preparedWith_ keeps
 * the availability Prepare saw for CurrentPageDiffers; LinkLost marks it false.
 */
#include "pagehost.h"

#include <set>

#include <QGuiApplication>
#include <QResizeEvent>

#include "bound/controls/kvdata.h"
#include "bound/controls/labeledhost.h"
#include "bound/iboundcontrol.h"
#include "devmem/devicememoryitem.h"
#include "devmem/landevice.h"
#include "devmem/landevices.h"
#include "devmem/msgmemoryitem.h"
#include "kvframe.h"
#include "kvpanel.h"
#include "pageregistry.h"

namespace korvan {

namespace {

// The hourglass for as long as a page is being prepared.
class TBusyCursor
{
public:
    // The cursor is set in the constructor and restored in the destructor, so leaving the scope by
    // any path puts it back. Copying is deleted so that one object restores exactly once.
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// The panel a control sits on (through the room-keeping host of a labeled control).
TKVPanel *PanelOf(QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    // A labeled control sits in a TLabeledHost, so one level is skipped. A null widget, or one
    // with no panel above it, yields nullptr.
    if (qobject_cast<TLabeledHost *>(parent)) parent = parent->parentWidget();
    return qobject_cast<TKVPanel *>(parent);
}

// Enables a bound component (a data item through the widget it draws in) and the panel
// holding it.
void EnableComponent(QObject *component, bool enabled, bool panelEnabled)
{
    // A component that is a widget is enabled directly. A data item is not a widget, so its
    // drawing control is enabled instead and is used to find the panel. A data item with no
    // control leaves widget null, and then no panel is touched.
    QWidget *widget = qobject_cast<QWidget *>(component);
    if (widget) {
        widget->setEnabled(enabled);
    } else if (auto *data = qobject_cast<TKVData *>(component); data && data->Control()) {
        data->SetControlEnabled(enabled);
        widget = data->Control();
    }
    // The panel follows availability, not the control's own state: a read-only control on an
    // available module is disabled while its panel stays enabled.
    if (TKVPanel *panel = PanelOf(widget)) panel->setEnabled(panelEnabled);
}

} // namespace

TPageHost::TPageHost(QWidget *parent) : QWidget(parent) {}

void TPageHost::CreatePages(const TPageRegistry &registry, const QColor &color)
{
    // Resetting built_ lets the next BuildPages build these entries.
    entries_ = registry.Entries();
    color_ = color;
    built_ = false;
}

void TPageHost::SetDevices(TLanDevices &devices, const TBindHandler &handler)
{
    devices_ = &devices;
    bindHandler_ = handler;
}

void TPageHost::Bind(TLanDevices &devices, const TBindHandler &handler)
{
    SetDevices(devices, handler);
    // Pages that are already built are only bound. Otherwise BuildPages builds them and binds them
    // with the devices_ set just above.
    if (built_)
        devices.BindControls(this, handler);
    else
        BuildPages();
}

void TPageHost::BuildPages() const
{
    // A page's constructor may ask for the pages again (through the window): it finds them
    // as far as they are built.
    if (built_ || building_) return;
    building_ = true;
    auto *self = const_cast<TPageHost *>(this);
    for (const TPageRegistry::TEntry &entry : entries_) {
        TKVFrame *page = entry.Factory(self, entry.DeviceAddress);
        if (!page) continue;
        page->setObjectName(entry.ComponentName);
        page->FinishCreate(color_);
        // Each page is sized to the host and hidden; it becomes visible only through ShowPage.
        page->setGeometry(rect());
        page->hide();
        connect(page, &TKVFrame::PageRequested, self, &TPageHost::PageRequested);
        pages_ << page;
    }
    // With the entries cleared, PageNames lists only built pages and a second BuildPages has
    // nothing to build.
    entries_.clear();
    // Binding runs once, after every page exists, not page by page. Without a device list the
    // pages stay unbound.
    if (devices_) devices_->BindControls(self, bindHandler_);
    building_ = false;
    // built_ is set before PagesBuilt is emitted, so a slot that calls PagesReady or Pages sees
    // the finished set.
    built_ = true;
    emit self->PagesBuilt();
}

QList<TKVFrame *> TPageHost::BuiltPages() const
{
    QList<TKVFrame *> pages;
    // A QPointer goes null when its page is destroyed, and such pages are skipped.
    for (const QPointer<TKVFrame> &page : pages_)
        if (page) pages << page;
    return pages;
}

QList<TKVFrame *> TPageHost::Pages() const
{
    BuildPages();
    return BuiltPages();
}

TKVFrame *TPageHost::Page(const QString &componentName) const
{
    // Building comes first, so the first lookup by name builds every page.
    BuildPages();
    for (const QPointer<TKVFrame> &page : pages_)
        if (page && page->objectName() == componentName) return page;
    return nullptr;
}

QStringList TPageHost::PageNames() const
{
    QStringList names;
    for (const TPageRegistry::TEntry &entry : entries_)
        names << entry.ComponentName;
    for (const TKVFrame *page : BuiltPages())
        names << page->objectName();
    return names;
}

bool TPageHost::ShowPageForAction(const QString &actionName, const TShowContext &context)
{
    // aMainTimes becomes MainTimes, which matches the object name BuildPages gave the page.
    return ShowPage(TPageRegistry::PageNameForAction(actionName), context);
}

bool TPageHost::ShowPage(const QString &componentName, const TShowContext &context)
{
    // Looked up first: a page that does not exist leaves the current one undisturbed.
    TKVFrame *page = Page(componentName);
    if (!page) return false;
    {
        // The busy cursor covers deactivation, preparation and the swap. It is gone before
        // Activate runs and PageShown is emitted.
        TBusyCursor busy;
        // This runs even when the current page is the one shown again, so the page gets a full
        // Deactivate and Activate pair.
        if (current_) current_->Deactivate();
        page->setGeometry(rect());
        Prepare(*page, context);
        page->show();
        page->raise();
        // The others are hidden only after the new page is raised.
        for (TKVFrame *other : BuiltPages())
            if (other != page) other->hide();
    }
    page->Activate();
    current_ = page;
    emit PageShown(page);
    return true;
}

void TPageHost::Prepare(TKVFrame &page, const TShowContext &context)
{
    // lastDevice and available carry over between consecutive controls of one module, so
    // availability is asked again only when the module changes. Controls of modules A, A, B, A ask
    // three times.
    TLanDevice *lastDevice = nullptr;
    bool available = false;
    // One read or refresh per memory and show, however many controls it has (and whether or
    // not the read succeeded: a failed read is not asked for again for every control).
    std::set<TDeviceMemoryItem *> handled;

    const auto fail = [&](const std::exception &e) {
        if (context.Failed) context.Failed(e);
    };
    // Cleared on every preparation, so it describes only the page now being shown.
    preparedWith_.clear();

    for (QObject *component : page.BoundComponents()) {
        auto *control = dynamic_cast<IBoundControl *>(component);
        auto *item = dynamic_cast<TDeviceMemoryItem *>(control->GetMem());
        // Controls without a device memory item are left as they are.
        if (!item) continue;
        TLanDevice *device = item->Device();
        if (device != lastDevice) {
            lastDevice = device;
            try {
                // An exception here counts as unavailable and is reported, and the rest of the
                // page is still prepared.
                available = device && device->IsPresent() && device->HasAccess();
            } catch (const std::exception &e) {
                available = false;
                fail(e);
            }
            if (device) preparedWith_[device->Addr()] = available;
            // A module a file being edited stands for cannot be asked for live values.
            if (device)
                page.ModuleAvailability(device->Addr(),
                                        available && !(device->Owner() && device->Owner()->FromFile()));
        }
        auto *data = qobject_cast<TKVData *>(component);
        const TMemoryLocation kind = item->MemID();
        // A file being edited holds settings only: live values and messages are not there.
        const bool fromFile = device && device->Owner() && device->Owner()->FromFile();
        // For a module loaded from a file, only storable memories are live. Its message memory is
        // therefore disabled even when the module counts as available.
        const bool live = available && (!fromFile || InMemorySet(StorableMemories, kind));

        // handled.insert(item).second is true only the first time an item is met, so ten controls
        // on one unread memory cause one read.
        if (available && !item->IsValid() && InMemorySet(StorableMemories, kind) &&
            handled.insert(item).second) {
            try {
                // The context's Read is used when set; otherwise the module's owner reads just
                // this memory, selected through MemoryBit.
                if (context.Read)
                    context.Read(*device, kind);
                else if (device->Owner())
                    device->Owner()->ReadDevice(device, MemoryBit(kind));
            } catch (const std::exception &e) {
                fail(e);
            }
        }

        // A message memory is refreshed only when live; otherwise the widget of its data item is
        // disabled directly.
        if (kind == mlMsg) {
            if (live) {
                auto *messages = dynamic_cast<TMsgMemoryItem *>(item);
                // The same handled set serves refreshes, so each message memory is refreshed at
                // most once per show.
                if (messages && handled.insert(item).second) {
                    try {
                        messages->Refresh();
                    } catch (const std::exception &e) {
                        fail(e);
                    }
                }
            } else if (data && data->Control()) {
                data->SetControlEnabled(false);
            }
        }

        bool readOnly = false;
        try {
            readOnly = control->IsReadOnly();
        } catch (const std::exception &) {
            // A flag that cannot be read does not lock the value.
        }
        // A settings control on an available module with its flag clear is enabled. A message
        // control of a module from a file has live false, so it is disabled while its panel stays
        // enabled.
        EnableComponent(component, live && !readOnly, available);
    }
}

void TPageHost::LinkLost()
{
    TKVFrame *page = current_;
    if (!page) return;
    // Each module address is collected once, so ModuleAvailability is called once per module
    // however many controls it has.
    std::set<std::uint8_t> modules;
    for (QObject *component : page->BoundComponents()) {
        auto *control = dynamic_cast<IBoundControl *>(component);
        auto *item = control ? dynamic_cast<TDeviceMemoryItem *>(control->GetMem()) : nullptr;
        if (!item || !item->Device()) continue;
        modules.insert(item->Device()->Addr());
        // Both the control and its panel are disabled, as for a module that cannot be asked.
        EnableComponent(component, false, false);
    }
    for (std::uint8_t address : modules) {
        page->ModuleAvailability(address, false);
        // Marking the module false makes CurrentPageDiffers report true once it is available
        // again.
        preparedWith_[address] = false;
    }
    page->LinkLost();
}

bool TPageHost::CurrentPageDiffers(std::uint8_t address, bool available) const
{
    if (!current_) return false;
    const auto it = preparedWith_.find(address);
    // A module the current page was not prepared with never differs. If address 3 was prepared as
    // available, CurrentPageDiffers(3, false) is true and CurrentPageDiffers(4, false) is false.
    return it != preparedWith_.end() && it->second != available;
}

void TPageHost::resizeEvent(QResizeEvent *event)
{
    // Every built page is resized, hidden ones included, so a page shown later already fits.
    QWidget::resizeEvent(event);
    for (TKVFrame *page : BuiltPages())
        page->setGeometry(rect());
}

} // namespace korvan
