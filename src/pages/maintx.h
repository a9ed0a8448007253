#pragma once

#include <array>

#include "catalogue/specialfob.h"
#include "shell/frame/kvframe.h"
#include "shell/frame/pagehandlers.h"

class QComboBox;

namespace korvan {

class TKVData;

// The special key fob: which fob it is and the command each of its three buttons sends. A
// button's byte that stands for no command selects the button's default command and marks
// the memory modified, so that the next write corrects the module. A button whose byte the
// module marks read-only is disabled and keeps its byte.
class TMainTX : public TKVFrame
{
    Q_OBJECT

public:
    TMainTX(QWidget *owner, std::uint8_t deviceAddress);

    QComboBox *ButtonBox(int button) const { return boxes_.at(static_cast<std::size_t>(button)); }

private:
    void Load(int button, std::uint8_t src);
    void Store(int button, std::uint8_t &value);
    void Default(int button, std::uint8_t &value);
    void MarkModified(int button, bool later);

    TPageHandlers handlers_;
    std::array<QComboBox *, specialfob::ButtonCount> boxes_{};
    std::array<TKVData *, specialfob::ButtonCount> data_{};
};

} // namespace korvan
