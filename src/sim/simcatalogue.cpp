/*
 * Lists the bus addresses the simulator has modules for, and builds the module for one address
 * from a shared TSimContext.
 */
#include "simcatalogue.h"

#include "simgsm.h"
#include "simmainunit.h"
#include "simsensor.h"
#include "simslave.h"
#include "simvalidator.h"

namespace korvan::sim {

const std::vector<int> &SimCatalogue()
{
    // The list holds nine addresses, and each of them has a case in CreateSimModule.
    static const std::vector<int> catalogue{AddrMain,       AddrGSM,        AddrSlave,
                                            AddrValidator,  AddrTS,         AddrShock,
                                            AddrMicrowave1, AddrMicrowave2, AddrTilt};
    return catalogue;
}

std::unique_ptr<TSimModule> CreateSimModule(int address, TSimContext &context)
{
    switch (address) {
    case AddrMain:
        // The main unit variant and the GSM option are read from the context's options when the
        // module is built.
        return std::make_unique<TSimMainUnit>(context, context.Options().MainVariant);
    case AddrGSM:
        return std::make_unique<TSimGsm>(context, context.Options().GsmPager);
    case AddrSlave:
    case AddrTS:
        // The two addresses share one class and tell it which address it answers.
        return std::make_unique<TSimSlave>(context, static_cast<std::uint8_t>(address));
    case AddrValidator:
        return std::make_unique<TSimValidator>(context);
    case AddrShock:
    case AddrMicrowave1:
    case AddrMicrowave2:
    case AddrTilt:
        return std::make_unique<TSimSensor>(context, static_cast<std::uint8_t>(address));
    default:
        // An address outside the catalogue gives null, which callers must check.
        return nullptr;
    }
}

} // namespace korvan::sim
