#include "Corvin/BatchCapture.h"
#include "Corvin/Listener.h"
#include "Corvin/Recycling.h"
#include "Corvin/SkyLightAPI.h"
#include "Corvin/WindowImageCapture.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunInSlices.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/XPC/EndpointFiles.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"

#include <cstdio>
#include <exception>

// The capture service, started by the system on the application's first message of a session. It ends itself after
// a recycle request or its 1800th composite; the application's next message starts a new one.

namespace {

using namespace vell;
using namespace vell::Corvin;

// The service is assembled here, in this order, and lives as long as the process: the main run loop, the platform
// and its binding, then the private framework and its image function, the batch capture and the listener. The
// signal that ends it takes its endpoint's files with it.
[[noreturn]] void serve() {
    xpc::endpointFiles::removeOnEndingSignals();
    RunLoop mainLoop;
    mainLoop.makeMain();
    const auto platform = connectPlatform(ProcessRole::service);
    const PlatformBinding binding(*platform);

    const auto& logger = DiagnosticLogger::shared();
    const Bridging bridging(platform->windowServer(), DiagLog("Bridging", logger));
    SkyLightAPI skyLight(Bundle::main(), DiagLog("SkyLightAPI", logger));
    const WindowImageCapture windowImages(skyLight, DiagLog("Bridging", logger));
    const BatchCapture batchCapture(
        bridging,
        [&windowImages](const std::vector<WindowID>& windows, std::uint32_t option) {
            return windowImages.captureWindowsImage(windows, option);
        },
        DiagLog("CaptureListener", logger));
    Listener listener(batchCapture, logger, [&logger] { recycleAfterAnswer(logger); }, Listener::drawInstanceID());
    listener.activate();
    // The run loop keeps the process alive and serves the main queue, on which the process ends.
    runInSlices(mainLoop);
}

}  // namespace

int main() {
    try {
        serve();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", Bundle::main().identifier().value_or("Corvin").c_str(), error.what());
        return 1;
    }
}
