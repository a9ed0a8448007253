#pragma once

#include <array>
#include <vector>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvan {

class TLanDevices;

// The working modes of the shock sensor (20) and the two microwave sensors (21, 22), one panel
// each. A panel shows the last mode byte that arrived for its sensor, from the sensor's own
// answer or from the main unit's command to it: its boxes tick the flags, its text explains
// them. "Применить" sends the byte with the boxes' flags and the other bits as they came, and
// becomes usable once a mode byte has arrived. Ticks the user has not applied yet are never
// overwritten by a mode byte arriving meanwhile (the main unit sends one when it arms).
class TShockDiag : public TKVFrame
{
    Q_OBJECT

public:
    enum TGroup { grShock, grRadar1, grRadar2, GroupCount };

    TShockDiag(QWidget *owner, std::uint8_t deviceAddress);

    std::uint8_t ModeByte(TGroup group) const { return groups_[group].Mode; }
    bool HasMode(TGroup group) const { return groups_[group].Loaded; }
    QPushButton *ApplyButton(TGroup group) const { return groups_[group].Apply; }
    QLabel *TextLabel(TGroup group) const { return groups_[group].Text; }
    // What the last "Применить" of the group came to: empty when the byte was sent.
    QLabel *NoteLabel(TGroup group) const { return groups_[group].Note; }
    // The text that says the byte was not sent.
    static QString NotSentText();

    // Applies the group as its button does; returns whether the byte went out.
    bool Apply(TGroup group);

    // The link is gone: the mode bytes that came over it are no longer the sensors'. Each
    // panel shows none until one arrives again; ticks not applied yet stay.
    void LinkLost() override;

private:
    struct TBox
    {
        QCheckBox *Box;
        int Bit;
    };
    struct TGroupState
    {
        std::uint8_t Address = 0;
        std::vector<TBox> Boxes;
        QPushButton *Apply = nullptr;
        QLabel *Text = nullptr;
        QLabel *Note = nullptr;
        std::uint8_t Mode = 0;
        bool Loaded = false;
        // The user changed a box since the last load or apply.
        bool Edited = false;
        bool Enabled = true;
    };

    void Load(TGroup group, std::uint8_t mode);
    void SetEnabled(TGroup group, bool enabled);
    void UpdateButton(TGroup group);
    TLanDevices *Devices() const;

    TPageHandlers handlers_;
    std::array<TGroupState, GroupCount> groups_{};
};

} // namespace korvan
