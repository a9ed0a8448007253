#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;
class QListWidget;

namespace korvan {

// "Новая конфигурация": the modules a new configuration holds (every one checked at first)
// and the main unit's board, which decides its layout and generation.
class TNewConfigDialog : public QDialog
{
    Q_OBJECT

public:
    // The modules offered, by bus address and name.
    TNewConfigDialog(const std::vector<std::pair<std::uint8_t, QString>> &modules,
                     QWidget *parent = nullptr);

    std::vector<std::uint8_t> Modules() const;
    // The board configuration byte: A 0x04 (third generation), B 0x20, C 0x00.
    std::uint8_t Board() const;
    QListWidget *ModuleList() const { return list_; }
    QComboBox *BoardBox() const { return board_; }

private:
    QListWidget *list_ = nullptr;
    QComboBox *board_ = nullptr;
};

} // namespace korvan
