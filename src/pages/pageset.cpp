/*
 * Registers each page class under its name with a factory that creates it for an owner widget and
 * a device address, and registers this library's Qt resources exactly once. RegisterPages calls
 * InitPagesHelp before its first Register call, so the resources are in place before any factory
 * is handed out. InitPagesHelp may also be called on its own and any number of times, because a
 * function-local static runs the registration only on the first call.
 */
#include "pageset.h"

#include <QtGlobal>

#include "gsmdiag.h"
#include "gsmmessages.h"
#include "gsmoptions.h"
#include "gsmproperties.h"
#include "gsmtimes.h"
#include "maindiag.h"
#include "maininputs.h"
#include "mainlearn.h"
#include "mainoptions.h"
#include "mainoutputs.h"
#include "mainproperties.h"
#include "mainrstart.h"
#include "mainsensors.h"
#include "maintimes.h"
#include "maintx.h"
#include "shell/frame/pageregistry.h"
#include "shockdiag.h"
#include "slavedata.h"
#include "slaveoptions.h"
#include "slaveproperties.h"
#include "tiltoptions.h"
#include "tsproperties.h"
#include "validatorproperties.h"
#include "versioninfo.h"

// Resources of a static library are registered by hand, outside any namespace.
static void InitPagesResources()
{
    Q_INIT_RESOURCE(pages);
}

namespace korvan {

namespace {

// Gives a capture-free lambda that returns the new page as a TKVFrame pointer, so TPage must
// derive from TKVFrame and have a constructor taking (QWidget *, std::uint8_t); a mismatch fails
// to compile here.
template <class TPage> TPageRegistry::TFactory Factory()
{
    return [](QWidget *owner, std::uint8_t address) -> TKVFrame * {
        return new TPage(owner, address);
    };
}

} // namespace

void InitPagesHelp()
{
    // The initializer of a function-local static runs once even if the first calls come from
    // several threads, so InitPagesResources runs once however often this function is called.
    static const bool done = [] {
        InitPagesResources();
        return true;
    }();
    Q_UNUSED(done);
}

void RegisterPages(TPageRegistry &registry)
{
    // Done first, so a caller that only calls RegisterPages still gets the help resources.
    InitPagesHelp();
    registry.Register(QStringLiteral("MainProperties"), Factory<TMainProperties>());
    registry.Register(QStringLiteral("MainOptions"), Factory<TMainOptions>());
    registry.Register(QStringLiteral("MainTimes"), Factory<TMainTimes>());
    registry.Register(QStringLiteral("MainSensors"), Factory<TMainSensors>());
    // The inputs page shares the board of the outputs page, which comes first.
    registry.Register(QStringLiteral("MainOutputs"), Factory<TMainOutputs>());
    registry.Register(QStringLiteral("MainInputs"), Factory<TMainInputs>());
    registry.Register(QStringLiteral("MainTX"), Factory<TMainTX>());
    registry.Register(QStringLiteral("MainRStart"), Factory<TMainRStart>());
    registry.Register(QStringLiteral("MainLearn"), Factory<TMainLearn>());
    registry.Register(QStringLiteral("MainDiag"), Factory<TMainDiag>());
    registry.Register(QStringLiteral("VersionInfo"), Factory<TVersionInfo>());
    registry.Register(QStringLiteral("TSProperties"), Factory<TTSProperties>());
    registry.Register(QStringLiteral("ShockDiag"), Factory<TShockDiag>());
    registry.Register(QStringLiteral("TiltOptions"), Factory<TTiltOptions>());
    registry.Register(QStringLiteral("ValidatorProperties"), Factory<TValidatorProperties>());
    registry.Register(QStringLiteral("GSMProperties"), Factory<TGSMProperties>());
    registry.Register(QStringLiteral("GSMOptions"), Factory<TGSMOptions>());
    registry.Register(QStringLiteral("GSMTimes"), Factory<TGSMTimes>());
    registry.Register(QStringLiteral("GSMMessages"), Factory<TGSMMessages>());
    registry.Register(QStringLiteral("GSMDiag"), Factory<TGSMDiag>());
    registry.Register(QStringLiteral("SlaveOptions"), Factory<TSlaveOptions>());
    registry.Register(QStringLiteral("SlaveProperties"), Factory<TSlaveProperties>());
    registry.Register(QStringLiteral("SlaveData"), Factory<TSlaveData>());
}

} // namespace korvan
