#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Simulated/SimulatedPlatform.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Simulator/Model/World.h"
#include "Simulator/Service/LocalLink.h"
#include "Simulator/Service/WorldService.h"
#include "Vell/Items/PellisConnection.h"
#include "bench/Items/CountingLink.h"
#include "bench/Items/ItemService.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vell::bench {

// A simulated Mac showing the default scenario's items, plus generated ones up to `itemCount`, with the
// application's platform bound to it through a link that counts the calls, and the item service answering
// beside it. Runs on the main loop.
class MenuBarScene {
public:
    explicit MenuBarScene(std::size_t itemCount);
    ~MenuBarScene();

    // Simulated-Mac calls and item-service requests made since the last time they were taken.
    std::int64_t takeCalls() { return link_->takeCount() + itemService_->takeRequestCount(); }
    // The same by method, the item-service requests under "itemService.request".
    CountingLink::CountsByMethod takeCallsByMethod() {
        auto calls = link_->takeCountsByMethod();
        if (const std::int64_t requests = itemService_->takeRequestCount(); requests > 0) {
            calls["itemService.request"] = requests;
        }
        return calls;
    }
    // The processes owning the item windows or standing behind them.
    const std::vector<ProcessID>& processes() const { return processes_; }
    SimulatedPlatform& platform() { return *platform_; }

    // Only the reads a reading of the live items cannot do without: one window list, one description of each
    // window in it, one item-service request and one workspace read per process.
    void minimumReads() const;
    // Only what a landed move of the item in `moving` beside the one in `target` cannot do without: the two
    // windows' records and one item-service request for them when the move settles its endpoints, the records
    // again before its events and after they took effect, and two events posted where the moving item is (a
    // press and a release; here two pointer moves, so the bar stays as it is).
    void minimumMove(WindowID moving, WindowID target) const;

private:
    sim::World world_;
    sim::WorldService worldService_{world_};
    sim::LocalLink local_;
    CountingLink* link_;
    std::unique_ptr<SimulatedPlatform> platform_;
    std::optional<PlatformBinding> binding_;
    std::unique_ptr<ItemService> itemService_;
    // Asks the scene's item service, as the application's connection does.
    const std::unique_ptr<Pellis::Connection> itemServiceClient_ =
        std::make_unique<Pellis::Connection>(DiagnosticLogger::shared());
    std::vector<ProcessID> processes_;
};

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the loop until the task has finished.
template <class T>
T finishOnMain(Task<T> task) {
    auto handle = startTask(RunLoop::main(), std::move(task));
    while (!handle.isFinished()) RunLoop::main().runOnce(true);
    return handle.result();
}

}  // namespace vell::bench
