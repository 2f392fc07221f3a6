/*
 * Publishes the power state from two sources of wake-ups, a change notification and a repeating
 * timer. Both only post a refresh to the main actor; the refresh reads every source again and sets
 * the observable, so no wake-up carries data of its own.
 */
#include "Vell/Automation/PowerSourceMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TimerPublisher.h"

#include <chrono>

namespace vell {

namespace {

constexpr auto kSafetyRefreshInterval = std::chrono::seconds(60);

}  // namespace

PowerSourceMonitor::PowerSourceMonitor(PowerSources& powerSources)
    : powerSources_(powerSources), state_(currentState(powerSources)) {
    requireMainActor();
}

PowerState PowerSourceMonitor::currentState(PowerSources& powerSources) {
    const auto sources = powerSources.sourceDescriptions();
    if (!sources) return {};
    std::vector<PlistDictionary> descriptions;
    for (const PlistValue& source : *sources) {
        if (const auto* description = source.getIf<PlistDictionary>()) descriptions.push_back(*description);
    }
    return PowerState::fromSourceDescriptions(descriptions);
}

void PowerSourceMonitor::start() {
    requireMainActor();
    // Either subscription counts as started, since the timer runs even when the notification could
    // not be had.
    if (runLoopSource_ || safetyTimer_) return;
    runLoopSource_ = powerSources_.notifyChanges([this] { refreshInNewTask(); });
    if (!runLoopSource_) diagLog_.warning("Failed to create power source notification run loop source");
    safetyTimer_ = timerPublisher(kSafetyRefreshInterval, RunLoop::main(), RunLoopMode::common)
                       .sink([this](ContinuousInstant) { refreshInNewTask(); });
    // Picks up a change that fell between the reading in the constructor and the notification
    // being installed.
    refresh();
}

void PowerSourceMonitor::refresh() {
    requireMainActor();
    state_.set(currentState(powerSources_));
}

void PowerSourceMonitor::refreshInNewTask() {
    refreshes_.post(mainExecutor(), [this] { refresh(); });
}

}  // namespace vell
