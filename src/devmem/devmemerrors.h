#pragma once

#include "buslink/korvanerror.h"

namespace korvan {

// A bus transfer of a device memory failed (wrong echo, no answer, wrong answer).
class ELanDev : public EKorvan
{
public:
    using EKorvan::EKorvan;
};

// A block request of a transfer got no answer (or not the module's answer to it): the
// transfer stops, and nothing of it counts as done.
class ENoAnswer : public ELanDev
{
public:
    ENoAnswer(const QString &text, int address) : ELanDev(text), Address(address) {}
    // The first address of the block that was not answered.
    int Address;
};

class IBoundControl;

// A control's shown value cannot be stored (an incomplete code); nothing was written or
// saved. Control is the control that holds it, so the window can show its page.
class EInvalidValue : public EKorvan
{
public:
    EInvalidValue(const QString &text, IBoundControl *control) : EKorvan(text), Control(control) {}
    IBoundControl *Control;
};

// A memory item was used wrongly (writing a byte never read, an address outside it).
class EMemory : public EKorvan
{
public:
    using EKorvan::EKorvan;
};

// A configuration file could not be read or written.
class EFile : public EKorvan
{
public:
    using EKorvan::EKorvan;
};

} // namespace korvan
