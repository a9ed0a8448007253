/*
 * Builds the options page from SlaveOptionsTable() and ties the data item KVData1 to the track bar
 * KVTrackBar1: moving the bar marks the item's memory modified, and storing writes the byte
 * slave::DerivedByte computes from the bar's position. Loading into KVData1 leaves the bar
 * untouched, and the component pointers, null until Build() has run, are checked before use.
 */
#include "slaveoptions.h"

#include "bound/controls/kvdata.h"
#include "bound/controls/kvtrackbar.h"
#include "catalogue/pagetables.h"
#include "catalogue/slavelines.h"
#include "devmem/devicememoryitem.h"
#include "shell/frame/pagebuilder.h"

namespace korvan {

TSlaveOptions::TSlaveOptions(QWidget *owner, std::uint8_t deviceAddress)
    : TKVFrame(owner, deviceAddress)
{
    // A new duration changes the derived byte too.
    handlers_.Add<TNotifyEvent>("KVTrackBar1Change", [this](QObject *) {
        // Only a bar that has a value marks the memory as modified.
        if (data1_ && data1_->GetMem() && bar1_ && bar1_->HasValue())
            data1_->GetMem()->SetModified(true);
    });
    handlers_.Add<TLoadDataEvent>("KVData1Load", [](QObject *, std::uint8_t, int) {});
    handlers_.Add<TStoreDataEvent>("KVData1Store", [this](QObject *, std::uint8_t &value, int) {
        if (bar1_) value = std::uint8_t(slave::DerivedByte(bar1_->Position()));
    });
    TPageBuilder builder(*this, handlers_);
    builder.Build(SlaveOptionsTable());
    // Looked up by table name after Build(); a component that is missing or of another type leaves
    // its pointer null.
    bar1_ = qobject_cast<TKVTrackBar *>(builder.Component("KVTrackBar1"));
    bar3_ = qobject_cast<TKVTrackBar *>(builder.Component("KVTrackBar3"));
    data1_ = qobject_cast<TKVData *>(builder.Component("KVData1"));
}

} // namespace korvan
