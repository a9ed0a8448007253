#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QLabel;

namespace korvan {

// What the GSM module's pages share: the module's variant from its version bytes (the
// "kvdGSMVLoad" handler), direct commands to the module that are refused with a message
// while they cannot go out, and a note line for refused input.
class TGsmPage : public TKVFrame
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Address = 3;

    TGsmPage(QWidget *owner, std::uint8_t deviceAddress);

    // Shows why a command was not sent; a message box unless replaced.
    std::function<void(const QString &text)> OnMessage;
    // The pager variant of the module (version byte "P").
    bool Pager() const { return pager_; }
    // Why the last input was refused (empty once accepted input follows).
    QLabel *Note() const { return note_; }

    enum class TSend { Now, Queued, Answer };
    // Sends a command to the module (from the program's address). Refused with a message,
    // and nothing sent or queued, while there is no adapter, the adapter is offline or its
    // send queue is full. Returns whether it went out.
    bool Command(std::uint8_t cmd, std::initializer_list<std::uint8_t> data,
                 TSend how = TSend::Queued, bool request = false);
    // A periodic request: silently skipped while it cannot go out. Returns whether it did.
    bool Poll(std::uint8_t cmd, std::initializer_list<std::uint8_t> data, bool request = true);

protected:
    // The variant changed (also on the first version load).
    virtual void VariantChanged(bool pager) { Q_UNUSED(pager); }
    // Reports a refused input on the note line.
    void Refuse(const QString &reason);
    void ClearNote();
    QLabel *MakeNote(const char *name);

    TPageHandlers handlers_;

private:
    bool pager_ = false;
    bool variantKnown_ = false;
    QLabel *note_ = nullptr;
};

} // namespace korvan
