#include "Platform/StatusBar/StoredStatusItemDefaults.h"
#include "Vell/App/ApplicationMain.h"
#include "Vell/App/LaunchEnvironment.h"
#include "Vell/App/LayoutReset.h"
#include "Vell/Foundation/Defaults.h"

#include <cstdio>
#include <span>

namespace {

// Runs before any run loop, window or connection exists: the reset needs only the defaults domain's file.
int resetLayoutAndExit() {
    vell::UserDefaults& defaults = vell::Defaults::store();
    vell::StoredStatusItemDefaults statusItemDefaults(defaults);
    vell::resetLayout(defaults, statusItemDefaults);
    std::printf("Vell: menu bar layout reset. Start Vell again to rebuild it.\n");
    return 0;
}

}  // namespace

// A process another hand put code into starts again clean first; the arguments are scanned before anything else
// sees them.
int main(int argc, char** argv) {
    vell::startWithoutLoaderVariables(argv);
    if (vell::asksForLayoutReset(std::span<const char* const>(argv, static_cast<std::size_t>(argc)))) {
        return resetLayoutAndExit();
    }
    return vell::runApplication(argc, argv);
}
