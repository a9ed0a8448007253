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
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// The panel a control sits on (through the room-keeping host of a labeled control).
TKVPanel *PanelOf(QWidget *widget)
{
    QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (qobject_cast<TLabeledHost *>(parent)) parent = parent->parentWidget();
    return qobject_cast<TKVPanel *>(parent);
}

} // namespace

TPageHost::TPageHost(QWidget *parent) : QWidget(parent) {}

void TPageHost::CreatePages(const TPageRegistry &registry, const QColor &color)
{
    for (const TPageRegistry::TEntry &entry : registry.Entries()) {
        TKVFrame *page = entry.Factory(this, entry.DeviceAddress);
        if (!page) continue;
        page->setObjectName(entry.ComponentName);
        page->FinishCreate(color);
        page->setGeometry(rect());
        page->hide();
        connect(page, &TKVFrame::PageRequested, this, &TPageHost::PageRequested);
        pages_ << page;
    }
}

void TPageHost::Bind(TLanDevices &devices, const TBindHandler &handler)
{
    devices.BindControls(this, handler);
}

QList<TKVFrame *> TPageHost::Pages() const
{
    QList<TKVFrame *> pages;
    for (const QPointer<TKVFrame> &page : pages_)
        if (page) pages << page;
    return pages;
}

TKVFrame *TPageHost::Page(const QString &componentName) const
{
    for (const QPointer<TKVFrame> &page : pages_)
        if (page && page->objectName() == componentName) return page;
    return nullptr;
}

bool TPageHost::ShowPageForAction(const QString &actionName, const TShowContext &context)
{
    return ShowPage(TPageRegistry::PageNameForAction(actionName), context);
}

bool TPageHost::ShowPage(const QString &componentName, const TShowContext &context)
{
    // Looked up first: a page that does not exist leaves the current one undisturbed.
    TKVFrame *page = Page(componentName);
    if (!page) return false;
    {
        TBusyCursor busy;
        if (current_) current_->Deactivate();
        page->setGeometry(rect());
        Prepare(*page, context);
        page->show();
        page->raise();
        for (TKVFrame *other : Pages())
            if (other != page) other->hide();
    }
    page->Activate();
    current_ = page;
    emit PageShown(page);
    return true;
}

void TPageHost::Prepare(TKVFrame &page, const TShowContext &context)
{
    TLanDevice *lastDevice = nullptr;
    bool available = false;
    // One read or refresh per memory and show, however many controls it has (and whether or
    // not the read succeeded: a failed read is not asked for again for every control).
    std::set<TDeviceMemoryItem *> handled;

    const auto fail = [&](const std::exception &e) {
        if (context.Failed) context.Failed(e);
    };

    for (QObject *component : page.BoundComponents()) {
        auto *control = dynamic_cast<IBoundControl *>(component);
        auto *item = dynamic_cast<TDeviceMemoryItem *>(control->GetMem());
        if (!item) continue;
        TLanDevice *device = item->Device();
        if (device != lastDevice) {
            lastDevice = device;
            try {
                available = device && device->IsPresent() && device->HasAccess();
            } catch (const std::exception &e) {
                available = false;
                fail(e);
            }
        }
        auto *data = qobject_cast<TKVData *>(component);
        const TMemoryLocation kind = item->MemID();
        // A file being edited holds settings only: live values and messages are not there.
        const bool fromFile = device && device->Owner() && device->Owner()->FromFile();
        const bool live = available && (!fromFile || InMemorySet(StorableMemories, kind));

        if (available && !item->IsValid() && InMemorySet(StorableMemories, kind) &&
            handled.insert(item).second) {
            try {
                if (context.Read)
                    context.Read(*device, kind);
                else if (device->Owner())
                    device->Owner()->ReadDevice(device, MemoryBit(kind));
            } catch (const std::exception &e) {
                fail(e);
            }
        }

        if (kind == mlMsg) {
            if (live) {
                auto *messages = dynamic_cast<TMsgMemoryItem *>(item);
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
        const bool enabled = live && !readOnly;
        QWidget *widget = qobject_cast<QWidget *>(component);
        if (widget) {
            widget->setEnabled(enabled);
        } else if (data && data->Control()) {
            data->SetControlEnabled(enabled);
            widget = data->Control();
        }
        if (TKVPanel *panel = PanelOf(widget)) panel->setEnabled(available);
    }
}

void TPageHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (TKVFrame *page : Pages())
        page->setGeometry(rect());
}

} // namespace korvan
