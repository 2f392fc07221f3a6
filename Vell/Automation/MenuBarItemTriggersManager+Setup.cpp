/*
 * Starts the manager's work and connects what can lead to an evaluation. performSetup stores the
 * host, starts the system state monitor, tells the host which items are targeted, subscribes to
 * the sources and schedules a first pass. A changed system state is evaluated at once, while item
 * cache, always-hidden setting and feature flag changes go through scheduleEvaluation with a short
 * delay. A poll refreshes the inputs and evaluates every 30 seconds.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TimerPublisher.h"

#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kSettingOrCacheChangeDelay = 150ms;
constexpr Duration kFlagsChangeDelay = 300ms;
constexpr Duration kFirstPassDelay = 300ms;
constexpr Duration kPollInterval = 30s;

}  // namespace

void MenuBarItemTriggersManager::performSetup(std::weak_ptr<TriggerMoveHost> host) {
    requireMainActor();
    // Stored first, since presentItems and the lock below both go through it.
    moveHost_ = std::move(host);
    systemStateMonitor_.start(featureFlags_);
    const auto application = moveHost_.lock();
    if (application) {
        // These are the identifiers as the triggers store them, not yet resolved against the items
        // present; finishPendingApply later passes on those that follow from the decisions.
        std::set<std::string> targeted;
        for (const MenuBarItemTrigger& trigger : triggers_.get()) {
            if (!trigger.isEnabled || !isFeatureEnabled(trigger)) continue;
            for (std::string& identifier : trigger.targetIdentifiers()) targeted.insert(std::move(identifier));
        }
        application->updateTriggerControlledItems(targeted);
    }
    followSystemState();
    if (application) {
        followItemCache(*application);
        followAlwaysHiddenSetting(*application);
    }
    startPoll();
    refreshInputs();
    cancellables_.push_back(featureFlags_.addChangeHandler([weakSelf = std::weak_ptr(self_)] {
        if (const auto self = weakSelf.lock()) (*self)->handleFeatureFlagsChange();
    }));
    scheduleEvaluation(kFirstPassDelay);
}

void MenuBarItemTriggersManager::refreshInputs() {
    refreshScriptOutcomes();
    refreshImageHashes();
    refreshAttentionSeekingItems();
}

void MenuBarItemTriggersManager::followSystemState() {
    // Noted before subscribing, so that a delivery repeating the current state starts no
    // evaluation.
    lastDeliveredState_ = systemStateMonitor_.state().get();
    cancellables_.push_back(systemStateMonitor_.state().observe([this](const SystemState& state) {
        if (lastDeliveredState_ == state) return;
        lastDeliveredState_ = state;
        evaluate(currentSystemState(), false);
    }));
}

void MenuBarItemTriggersManager::followItemCache(const TriggerMoveHost& host) {
    cancellables_.push_back(host.observeItemCache([this] { scheduleEvaluation(kSettingOrCacheChangeDelay); }));
}

void MenuBarItemTriggersManager::followAlwaysHiddenSetting(const TriggerMoveHost& host) {
    // The handler compares with this value: after a recorded false, another false does nothing,
    // while true schedules an evaluation 150 ms later.
    recordedAlwaysHidden_ = host.isAlwaysHiddenSectionEnabled();
    cancellables_.push_back(host.observeAlwaysHiddenSectionSetting([this](bool enabled) {
        const bool changed = recordedAlwaysHidden_ != enabled;
        recordedAlwaysHidden_ = enabled;
        if (changed) scheduleEvaluation(kSettingOrCacheChangeDelay);
    }));
}

void MenuBarItemTriggersManager::startPoll() {
    // In the common modes, so that the poll goes on while a menu tracks.
    cancellables_.push_back(
        timerPublisher(kPollInterval, RunLoop::main(), RunLoopMode::common).sink([this](ContinuousInstant) {
            refreshInputs();
            evaluate(currentSystemState(), true);
        }));
}

void MenuBarItemTriggersManager::handleFeatureFlagsChange() {
    refreshControlledIdentifiers();
    // After every handler has returned and the change is stored.
    mainExecutor().post([weakSelf = std::weak_ptr(self_)] {
        const auto self = weakSelf.lock();
        // The manager may have gone between the post and this run.
        if (!self) return;
        (*self)->refreshInputs();
        (*self)->scheduleEvaluation(kFlagsChangeDelay);
    });
}

}  // namespace vell
