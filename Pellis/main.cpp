#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

#include <cstdio>
#include <exception>

// The service is assembled here, in this order: the main run loop, the platform and its binding, then the
// listener once it arrives. For now the executable only completes the bundle and says what it is.
int main() {
    vell::RunLoop loop;
    loop.makeMain();
    const auto identifier = vell::Bundle::main().identifier().value_or("unknown");
    std::unique_ptr<vell::Platform> platform;
    try {
        platform = vell::connectPlatform(vell::ProcessRole::service);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", identifier.c_str(), error.what());
        return 1;
    }
    const vell::PlatformBinding binding(*platform);

    std::printf("%s: no listener yet; exiting.\n", identifier.c_str());
    return 0;
}
