/*
 * Runs a list of timed changes as one task on the main run loop, replacing the task before it. The
 * coroutine takes the script by value, so the steps live in its frame across the waits.
 */
#include "Vell/UI/Tour/TourDemonstration.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

namespace {

Task<void> playSteps(std::vector<TourDemonstration::Step> script) {
    try {
        for (const TourDemonstration::Step& step : script) {
            co_await sleep(step.pause);
            step.change();
        }
    } catch (const CancellationError&) {
    }
}

}  // namespace

void TourDemonstration::play(std::vector<Step> script) {
    requireMainActor();
    running_.cancel();
    running_ = startTask(RunLoop::main(), playSteps(std::move(script)));
}

}  // namespace vell
