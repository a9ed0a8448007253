#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QObject;

namespace korvan {

// Handlers a page attaches to its bound controls; the sender is the control.
// Integer conversion on load (src: the decoded value) and store (src: the shown value).
using TLoadIntIntEvent = std::function<void(QObject *sender, int src, int &value)>;
using TStoreIntIntEvent = std::function<void(QObject *sender, int src, int &value)>;
// Text assembly of a memo: one byte at a time into the text (or line) built so far.
using TLoadStrEvent = std::function<void(QObject *sender, std::uint8_t src, QString &value)>;
using TStoreStrEvent =
    std::function<void(QObject *sender, const QString &src, std::uint8_t &value)>;
// Bytes of a data item, with their index from the binding's address.
using TLoadDataEvent = std::function<void(QObject *sender, std::uint8_t src, int index)>;
using TStoreDataEvent = std::function<void(QObject *sender, std::uint8_t &value, int index)>;
using TSetDefaultEvent = std::function<void(QObject *sender, std::uint8_t &value, int index)>;
using TAsStringEvent = std::function<void(QObject *sender, QString &value)>;
using TOnSetEnableEvent = std::function<void(QObject *sender, bool enabled)>;
// A shown value changed (by the user, a load, a default or a sibling).
using TNotifyEvent = std::function<void(QObject *sender)>;

} // namespace korvan
