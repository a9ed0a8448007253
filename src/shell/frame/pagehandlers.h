#pragma once

#include <any>
#include <map>
#include <stdexcept>
#include <string>

namespace korvan {

// A page table names its handlers; the page registers them here under those names, each with
// the event type its control expects (TNotifyEvent, TLoadIntIntEvent, TLoadDataEvent, ...).
class TPageHandlers
{
public:
    template <class TEvent> void Add(const std::string &name, TEvent handler)
    {
        handlers_[name] = std::move(handler);
    }

    // The handler of that name and type; a missing name or another type is a fault of the
    // page table and raises std::logic_error.
    template <class TEvent> TEvent Get(const std::string &name) const
    {
        const auto it = handlers_.find(name);
        if (it == handlers_.end()) throw std::logic_error("page table: no handler named " + name);
        if (const TEvent *handler = std::any_cast<TEvent>(&it->second)) return *handler;
        throw std::logic_error("page table: handler " + name + " has the wrong type");
    }

private:
    std::map<std::string, std::any> handlers_;
};

} // namespace korvan
