#pragma once

#include <cstdint>

#include <QFrame>
#include <QPointer>

#include "widgets/categorypanels.h"

namespace korvan {

class IBoundControl;

// The base of every page: a frame belonging to one module (its bus address, or 0 for a page
// of no single module) whose captioned panels are shown as collapsible categories.
//
// A page is created in two steps: its constructor builds its panels and controls (usually
// from its page table, see TPageBuilder), then FinishCreate turns the captioned panels into
// categories, colours the page and calls AfterCreate. TPageHost does both.
class TKVFrame : public QFrame
{
    Q_OBJECT

public:
    TKVFrame(QWidget *owner, std::uint8_t deviceAddress);
    ~TKVFrame() override;

    std::uint8_t DeviceAddress() const { return deviceAddress_; }
    TCategoryPanels *CategoryPanels() const { return categoryPanels_; }

    // Builds the category list, colours the page, then AfterCreate.
    void FinishCreate(const QColor &color);
    // Every panel of the page, and the page, take the colour.
    void SetColor(const QColor &color);

    // Called once at the end of creation.
    virtual void AfterCreate() {}
    // The page has been brought to the front. The base focuses the category list.
    virtual void Activate();
    // Another page is about to be shown instead.
    virtual void Deactivate() {}
    // Whether the module at that bus address can be asked (present, granting access, the link
    // there): told by the page host for each module the page's bound controls show, each time
    // the page is shown, before its memories are read or refreshed. While a module cannot be
    // asked, what the page shows of it beside its bound controls shows nothing and is
    // disabled, and its polls stop.
    virtual void ModuleAvailability(std::uint8_t address, bool available)
    {
        Q_UNUSED(address);
        Q_UNUSED(available);
    }
    // The link is gone while the page is shown: after ModuleAvailability(…, false) for each of
    // its modules. For what a page knows of the modules besides its modules' own state.
    virtual void LinkLost() {}

    // The page's bound controls (and data items), in the page's order.
    QList<QObject *> BoundComponents() const;

    // Marks the page's controls whose settings are changed but not written (IsUnwritten),
    // and the categories holding them; returns how many controls are marked.
    int MarkUnwritten();

    // The last text the page put in the main window's status bar.
    QString Status() const { return status_; }

signals:
    // The page wants to be shown again as its showing action shows it (its memories
    // refreshed), without a new navigation history entry.
    void ShowAgain();
    // The page asks for the page of a page action ("aSlaveData"): with a tag, shown as a
    // history entry with that tag; without (-1), as the action itself shows it.
    void PageRequested(const QString &actionName, int tag);

protected:
    // Turns each captioned panel without a side into a category, in child order, and docks
    // the panels that have a side.
    void BuildCategories();
    // Marks what the page draws itself (grid cells) whose settings are changed but not
    // written; called by MarkUnwritten. Returns whether anything is marked.
    virtual bool MarkUnwrittenCells() { return false; }
    // The categories holding a marked cell: the page's own widget that draws them.
    virtual QWidget *UnwrittenCellsWidget() const { return nullptr; }
    // Puts a text in the main window's status bar (its "StatusText" label, where it expires
    // after a while).
    void SetStatus(const QString &text);

private:
    std::uint8_t deviceAddress_;
    QPointer<TCategoryPanels> categoryPanels_;
    bool finished_ = false;
    QString status_;
};

} // namespace korvan
