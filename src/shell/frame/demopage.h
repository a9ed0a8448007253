#pragma once

#include "kvframe.h"
#include "pagehandlers.h"

class QLabel;

namespace korvan {

class TKVData;
class TKVGrid;
class TPageRegistry;

// A page that shows each kind of bound control on the main unit's settings memory (and the
// GSM module's owner number and the main unit's state lamps): a working example of a page
// table, and the page the framework's tests show.
class TDemoPage : public TKVFrame
{
    Q_OBJECT

public:
    static constexpr const char *ComponentName = "DemoPage";
    static constexpr std::uint8_t Address = 2;

    TDemoPage(QWidget *owner, std::uint8_t deviceAddress);

    TKVGrid *Records() const { return records_; }

    void AfterCreate() override;

private:
    void LoadRecord(std::uint8_t value, int index);
    void StoreRecord(std::uint8_t &value, int index);
    void RecordEdited();

    TPageHandlers handlers_;
    TKVGrid *records_;
    TKVData *recordsData_ = nullptr;
    bool loading_ = false;
};

// Registers the demonstration page (outside the program's catalogue).
void RegisterDemoPage(TPageRegistry &registry);

} // namespace korvan
