#pragma once

#include <array>
#include <cstdint>
#include <map>

#include <QElapsedTimer>
#include <QTimer>

#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QLabel;
class QMenu;

namespace korvan {

class TKVLabel;
class TLanDevices;

// For every module of the catalogue: whether it answers on the bus and which firmware
// version it reports; for the main unit also its model. The main unit's version and model
// set the main-unit variant that sizes two of its memories in the device list (whichever of
// the two arrives last decides).
//
// Each time the page is shown the present modules are asked again: their version texts are
// empty until the answer arrives, and read "нет ответа" when the bus has gone quiet without
// one. The zero bytes the message memories hold before an answer are never shown as a
// version. An absent module keeps its last text. Without the link (lost while shown, or gone
// when shown) no module's presence or version is known: lamps dark and versions empty.
class TVersionInfo : public TKVFrame
{
    Q_OBJECT

public:
    // Category indexes, in page order.
    enum TCategory {
        catMain,
        catGSM,
        catSlave,
        catShock,
        catRadar,
        catRadar2,
        catTilt,
        catValidator,
        catTS,
        CategoryCount
    };

    TVersionInfo(QWidget *owner, std::uint8_t deviceAddress);

    // The bold version text of a category.
    QLabel *VersionLabel(TCategory category) const;
    // The presence lamp of a category.
    TKVLabel *Lamp(TCategory category) const;
    QMenu *PopupMenu() const { return menu_; }

    // Lamps: for each module, "Подключен" while it answers the presence query, "Не подключен"
    // otherwise. Nothing happens before the page is bound to a device list.
    void UpdateLamps();
    // Shows the page again through the main window's action aVersionInfo ("Обновить"); without
    // one, refreshes the versions and lamps itself.
    void Refresh();

    void Activate() override;
    void Deactivate() override;
    void LinkLost() override;

    // Time the bus stays quiet after the last poll went out before a present module's
    // missing version reads "нет ответа".
    static constexpr int AnswerWaitMs = 1000;
    static QString NoAnswerText();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void MainVersionLoad(std::uint8_t src, int index);
    void GsmVersionLoad(std::uint8_t src, int index);
    void ModuleVersionLoad(TCategory category, std::uint8_t src, int index, bool received);
    void ModelLoad(std::uint8_t src);
    void SetCaption(TCategory category, const QString &caption);
    void SetVariant(int variant);
    // The version texts of the present modules wait for their answers.
    void AwaitVersions();
    void CheckAnswers();
    void Answered(TCategory category);
    // The device list the page's data items are bound through, or nullptr.
    TLanDevices *Devices() const;

    TPageHandlers handlers_;
    std::array<QLabel *, CategoryCount> versions_{};
    std::array<TKVLabel *, CategoryCount> lamps_{};
    std::array<std::uint8_t, 5> mainVersion_{};
    std::array<std::array<std::uint8_t, 2>, CategoryCount> moduleVersion_{};
    QMenu *menu_;
    std::array<bool, CategoryCount> awaited_{};
    QTimer answerTimer_;
    QElapsedTimer quietSince_;
};

} // namespace korvan
