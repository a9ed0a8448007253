#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace korvan {

class TKVFrame;

// The program's pages and the classes that build them.
//
// Every page has a component name, which is the name of the action that shows it without the
// leading "a" (aMainTimes shows MainTimes), and the bus address of its module (0 for a page of
// no single module). Catalogue() lists the program's pages in creation order. A page is
// created only once a class is registered for it; until then it is absent, and its action
// shows nothing.
//
//     TPageRegistry registry;
//     registry.Register(QStringLiteral("MainTimes"), [](QWidget *owner, std::uint8_t addr) {
//         return new TMainTimes(owner, addr);
//     });
//     host->CreatePages(registry, color);
class TPageRegistry
{
public:
    // Constructs a page (its constructor builds its panels and controls) inside the owner.
    using TFactory = std::function<TKVFrame *(QWidget *owner, std::uint8_t deviceAddress)>;

    struct TPageInfo
    {
        const char *ClassName;
        const char *ComponentName;
        std::uint8_t DeviceAddress;
    };

    struct TEntry
    {
        QString ComponentName;
        std::uint8_t DeviceAddress = 0;
        TFactory Factory;
    };

    // The 23 pages of the program, in creation order.
    static const std::vector<TPageInfo> &Catalogue();
    // The catalogue entry of a component name, or nullptr.
    static const TPageInfo *Find(const QString &componentName);
    // aMainTimes -> MainTimes.
    static QString PageNameForAction(const QString &actionName);

    // Registers the class of a catalogue page (its address comes from the catalogue). Returns
    // false for a name the catalogue does not know.
    bool Register(const QString &componentName, TFactory factory);
    // Registers a page outside the catalogue (created after the catalogue's pages).
    void Register(const QString &componentName, std::uint8_t deviceAddress, TFactory factory);
    bool IsRegistered(const QString &componentName) const;

    // The registered pages in creation order: the catalogue's order, then the others in the
    // order they were registered.
    std::vector<TEntry> Entries() const;

private:
    std::vector<TEntry> registered_;
};

} // namespace korvan
