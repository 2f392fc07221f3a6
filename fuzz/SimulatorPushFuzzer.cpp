// A push from the simulated Mac (CBOR, as the link delivers it) reaching every facility of the platform that reads
// pushes: one of the wrong shape is logged and dropped, and nothing escapes to the loop.
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Platform/System/DynamicStore.h"
#include "Platform/System/Location.h"
#include "Simulator/Link/Link.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <memory>

using namespace vell;

namespace {

// Answers every call with nothing, so that each facility can be made; hands on the pushes it is given.
class QuietLink final : public sim::Link {
public:
    explicit QuietLink(Executor& executor) : executor_(executor) {}
    sim::Reply call(std::string_view, nlohmann::json) override { return sim::Reply::success(); }
    void send(std::string_view, nlohmann::json) override {}
    void push(nlohmann::json message) { deliverPush(executor_, std::move(message)); }

private:
    Executor& executor_;
};

struct PlatformReadingPushes {
    RunLoop& loop = fuzz::mainLoop();
    QuietLink* link = nullptr;
    std::unique_ptr<SimulatedPlatform> platform;
    std::unique_ptr<DynamicStoreConnection> storeConnection;
    std::optional<Subscription> storeWatch;
    std::unique_ptr<LocationManager> locationManager;

    PlatformReadingPushes() {
        // The location manager, like the application, hands its delegate what it hears on the main loop.
        auto quiet = std::make_unique<QuietLink>(loop);
        link = quiet.get();
        platform = std::make_unique<SimulatedPlatform>(std::move(quiet));
        platform->windowServer();
        platform->workspace();
        platform->accessibility();
        platform->events();
        platform->hotKeys();
        platform->screens();
        platform->statusBar();
        platform->host();
        platform->userNotifications();
        platform->focusFilters();
        platform->powerSources();
        platform->processPowerInfo();
        storeConnection = platform->dynamicStore().connect("com.example.watcher");
        storeWatch = storeConnection->watchKeys({"State:/IOKit/PowerManagement/CurrentSettings"}, [](const auto&) {});
        locationManager = platform->locationServices().makeManager();
        locationManager->startUpdatingLocation();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PlatformReadingPushes reading;
    auto push = decodeBoundedCbor(fuzz::bytesOf(data, size));
    if (!push) return 0;
    reading.link->push(std::move(*push));
    reading.loop.runUntilIdle();
    return 0;
}
