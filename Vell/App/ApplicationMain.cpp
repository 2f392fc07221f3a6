#include "Vell/App/ApplicationMain.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

#include <cstdio>
#include <exception>

namespace vell {

// The application is assembled here, in this order: the main run loop, the platform and its binding, then the
// rest as it arrives subsystem by subsystem. Until its managers arrive it only reports which build it is.
int runApplication(int /*argc*/, char** /*argv*/) {
    RunLoop loop;
    loop.makeMain();
    std::unique_ptr<Platform> platform;
    try {
        platform = connectPlatform(ProcessRole::application);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vell: %s\n", error.what());
        return 1;
    }
    const PlatformBinding binding(*platform);

    const auto& bundle = Bundle::main();
    const auto version = bundle.infoString("CFBundleShortVersionString").value_or("unknown");
    const auto build = bundle.infoString("CFBundleVersion").value_or("unknown");
    std::printf("Vell %s (%s): the menu-bar managers are not built yet; exiting.\n", version.c_str(), build.c_str());
    return 0;
}

}  // namespace vell
