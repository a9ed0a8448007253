/*
 * Generates the messages page's rows at run time instead of listing them. Each event gets one
 * collapsed panel and seven controls on it, all bound to that event's record in external memory.
 * One shared version row is added after the events. The rows hold raw const char * and const
 * char16_t * pointers, so this builder owns the strings they point at. A single function-local
 * static keeps the builder and its strings alive for the program's life.
 */
#include <deque>
#include <string>
#include <vector>

#include "catalogue/gsmtexts.h"
#include "catalogue/pagetables.h"

namespace korvan {

namespace {

using namespace gsm;

// The rows of the messages page: for each of the 28 events a panel captioned by the event and
// the controls of event 1 copied onto that event's record, with the event's defaults.
struct TMessagesTable
{
    // A deque never moves existing elements when one is appended at the end. So the c_str()
    // pointers already stored in rows stay valid as more names are added.
    std::deque<std::string> Names;
    // Same reason as Names: the pointers handed to rows must survive later appends.
    std::deque<std::u16string> Texts;
    std::vector<TPanelRow> Panels;
    std::vector<TControlRow> Controls;
    TPageTable Table;

    // For example, prefix "eR" with n 3 stores "eR3" and returns a pointer into the deque's own
    // copy.
    const char *Name(const char *prefix, int n)
    {
        return Names.emplace_back(prefix + std::to_string(n)).c_str();
    }
    const char16_t *Text(const QString &text)
    {
        // Copies text.size() UTF-16 code units into an owned u16string before taking a pointer.
        // The QString argument may be a temporary, such as an event caption. The cast only
        // relabels QString's 16-bit storage as char16_t.
        return Texts.emplace_back(reinterpret_cast<const char16_t *>(text.utf16()), text.size())
            .c_str();
    }

    // A text as the record holds it: the module keeps 39 bytes (event 28's Russian text is
    // one character longer).
    const char16_t *Fitted(const char16_t *text)
    {
        // left() keeps at most SmsTextBytes characters; shorter texts pass through unchanged.
        return Text(QString::fromUtf16(text).left(SmsTextBytes));
    }

    TMessagesTable()
    {
        // Exactly EventCount panels, and seven controls per event plus the one version row.
        // Neither vector grows past the reserved capacity.
        Panels.reserve(EventCount);
        Controls.reserve(EventCount * 7 + 1);
        // Events are numbered from 1, as Event, RecordAddress and EventCaption take them.
        for (int n = 1; n <= EventCount; ++n) {
            const TGsmEvent &e = Event(n);
            const int base = RecordAddress(n);
            const char *panel = Name("Panel", n);
            Panels.push_back({.Name = panel, .Caption = Text(EventCaption(n)), .Collapsed = true});
            // The Russian text starts at base + 41 and the English text at base + 1, each
            // SmsTextBytes long. The byte at base itself holds the flag bits used by the rows that
            // follow.
            Controls.push_back({.Name = Name("eR", n),
                                .Class = ccLabeledMemo,
                                .Panel = panel,
                                .Caption = u"русский текст СМС",
                                .Mem = mlExt,
                                .Addr = base + 41,
                                .Type = stString,
                                .MaxVal = SmsTextBytes,
                                .DefaultText = Fitted(e.Russian)});
            Controls.push_back({.Name = Name("eE", n),
                                .Class = ccLabeledMemo,
                                .Panel = panel,
                                .Caption = u"английский текст СМС",
                                .Mem = mlExt,
                                .Addr = base + 1,
                                .Type = stString,
                                .MaxVal = SmsTextBytes,
                                .DefaultText = Fitted(e.English)});
            // Call, SMS, screen-only, notify-all and short-call share the byte at base as bits 6,
            // 7, 5, 4 and 1. Bits 0, 2 and 3 are not touched by this page.
            Controls.push_back({.Name = Name("cbCall", n),
                                .Class = ccCheckBox,
                                .Panel = panel,
                                .Caption = u"Звонить",
                                .Mem = mlExt,
                                .Addr = base,
                                .Type = stBit,
                                .Bit = sb6,
                                .Default = e.Call});
            Controls.push_back({.Name = Name("cbSMS", n),
                                .Class = ccCheckBox,
                                .Panel = panel,
                                .Caption = u"Передавать как СМС",
                                .Mem = mlExt,
                                .Addr = base,
                                .Type = stBit,
                                .Bit = sb7,
                                .Default = e.Sms});
            Controls.push_back({.Name = Name("cbFlash", n),
                                .Class = ccCheckBox,
                                .Panel = panel,
                                .Caption = u"Выводить только на экран",
                                .Mem = mlExt,
                                .Addr = base,
                                .Type = stBit,
                                .Bit = sb5,
                                .Default = e.ScreenOnly});
            // Two choices over the single bit 4, laid out side by side in two columns.
            Controls.push_back({.Name = Name("rgOwner", n),
                                .Class = ccRadioGroup,
                                .Panel = panel,
                                .Caption = u"Оповещать: ",
                                .Mem = mlExt,
                                .Addr = base,
                                .Type = stBit,
                                .Bit = sb4,
                                .Items = u"только владельца\nвсех абонентов",
                                .Columns = 2,
                                .Default = e.NotifyAll});
            Controls.push_back({.Name = Name("cbShortCall", n),
                                .Class = ccCheckBox,
                                .Panel = panel,
                                .Caption = u"Короткий звонок",
                                .Mem = mlExt,
                                .Addr = base,
                                .Type = stBit,
                                .Bit = sb1,
                                .Default = e.ShortCall});
        }
        // Added once, after the loop rather than per event, with the same binding as on the other
        // GSM pages: two auto-updated bytes at message address 2.
        Controls.push_back({.Name = "kvdGSMV",
                            .Class = ccData,
                            .Mem = mlMsg,
                            .Addr = 2,
                            .Type = stArray,
                            .MaxVal = 2,
                            .OnLoad = "kvdGSMVLoad",
                            .AutoUpdate = true});
        // Assigned only after the loop, so the table sees the complete panel and control vectors.
        Table = {.ComponentName = "GSMMessages",
                 .Caption = u"Сообщения",
                 .DeviceAddress = 3,
                 .Panels = Panels,
                 .Controls = Controls};
    }
};

} // namespace

// What the GSM module does for each of its 28 events: call, SMS, texts and whom to notify.
const TPageTable &GSMMessagesTable()
{
    // One builder per program, created on the first call. Its deques and vectors must live as long
    // as the table that refers to their contents.
    static const TMessagesTable table;
    return table.Table;
}

} // namespace korvan
