#pragma once

#include "bound/controls/kvcheckbox.h"
#include "shell/frame/kvframe.h"
#include "sim/simbackend.h"
#include "sim/simulator.h"

namespace korvan::test {

constexpr int BoxAddr = 10;

// A main-unit page with one check box on bit 0 of byte BoxAddr of the settings memory.
class TBoxPage : public TKVFrame
{
public:
    TBoxPage(QWidget *owner, std::uint8_t address) : TKVFrame(owner, address)
    {
        if (address != AddrMain) return;
        Box = new TKVCheckBox(QStringLiteral("bit 0"), this);
        Box->setObjectName(QStringLiteral("cbTest"));
        Box->SetLanAddr(AddrMain);
        Box->SetMemID(mlExt);
        Box->SetAddr(BoxAddr);
        Box->SetDataType(stBit);
        Box->SetStartBit(sb0);
    }
    TKVCheckBox *Box = nullptr;
};

// The box's bit as the in-process simulated main unit holds it.
inline bool ModuleBit()
{
    return (sim::Shared().Memory(AddrMain, sim::TSimMem::Ext).at(BoxAddr) & 1) != 0;
}

} // namespace korvan::test
