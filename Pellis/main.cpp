// The item service. The system starts it on the first message of the application's session; it then answers
// for as long as the application runs.
#include "Pellis/ExtrasMenuBarProbeStore.h"
#include "Pellis/Listener.h"
#include "Pellis/SourcePIDCache.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/RunInSlices.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/XPC/EndpointFiles.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Shared/Lorvick/UIElement.h"
#include "Shared/WindowServer/Bridging.h"

#include <cstdio>
#include <exception>

namespace {

using namespace vell;

constexpr float kMessagingTimeoutSeconds = 1.0F;

}  // namespace

// The service is assembled here, in this order: the main run loop, the platform and its binding, the cache and
// its listener; then the loop runs for good. The signal that ends it takes its endpoint's files with it.
int main() {
    xpc::endpointFiles::removeOnEndingSignals();
    RunLoop loop;
    loop.makeMain();
    std::unique_ptr<Platform> platform;
    try {
        platform = connectPlatform(ProcessRole::service);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", Bundle::main().identifier().value_or("Pellis").c_str(), error.what());
        return 1;
    }
    const PlatformBinding binding(*platform);

    // Every accessibility call waits at most this long for the application it asks.
    lorvick::UIElement::setDefaultMessagingTimeout(kMessagingTimeoutSeconds);
    const Bridging bridging(platform->windowServer());
    const Pellis::ExtrasMenuBarProbeStore probeStore(UserDefaults::standard());
    const auto cache = Pellis::SourcePIDCache::create({bridging, platform->workspace(), probeStore, loop});
    // Requests are taken only once the cache knows the running applications: one that came sooner would find no
    // application to scan and be answered with nothing.
    Pellis::Listener listener(*cache, DiagnosticLogger::shared());
    loop.post([&cache, &listener] {
        cache->startObservers();
        listener.activate();
    });

    try {
        runInSlices(loop);
    } catch (const std::exception&) {
        // The Mac itself has gone; nothing is left to serve.
        return 0;
    }
}
