#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

std::string_view name(MenuBarItemManager::SettlingKind kind) {
    switch (kind) {
        case MenuBarItemManager::SettlingKind::cold: return "cold";
        case MenuBarItemManager::SettlingKind::expectedSet: return "expectedSet";
        case MenuBarItemManager::SettlingKind::preflight: return "preflight";
    }
    return "unknown";
}

std::string secondsDescription(Duration duration) {
    return doubleDescription(std::chrono::duration<double>(duration).count()) + " seconds";
}

}  // namespace

MenuBarItemManager::MenuBarItemManager(DiagLog log) : log_(std::move(log)) {}

void MenuBarItemManager::startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                                       Duration maxDuration) {
    std::set<std::string> merged = settlingExpectedBundleIDs_;
    merged.insert(expectedBundleIDs.begin(), expectedBundleIDs.end());
    const SettlingKind kind = !merged.empty()           ? SettlingKind::expectedSet
                              : reason == "performSetup" ? SettlingKind::cold
                                                         : SettlingKind::preflight;
    if (settlingKind_ && kind == SettlingKind::preflight && *settlingKind_ != SettlingKind::preflight) {
        settlingExpectedBundleIDs_ = std::move(merged);
        log_.debug(std::string(reason) + ": settling start ignored; " + std::string(name(*settlingKind_)) +
                   " settling already in flight");
        return;
    }
    const ContinuousInstant deadline = std::max(ContinuousClock::now() + maxDuration, settlingDeadline_.value_or(ContinuousInstant{}));
    settlingDeadline_ = deadline;
    settlingExpectedBundleIDs_ = std::move(merged);
    settlingKind_ = kind;
    isInStartupSettling_ = true;
    log_.debug(std::string(reason) + ": settling period started (max duration: " + secondsDescription(maxDuration) +
               ")");
    auto endAtDeadline = [](MenuBarItemManager& manager, ContinuousInstant deadline) -> Task<void> {
        co_await sleep(deadline - ContinuousClock::now());
        manager.endSettling();
    };
    // Replacing the handle cancels the previous period's task.
    startupSettlingTask_ = startTask(RunLoop::main(), endAtDeadline(*this, deadline));
}

void MenuBarItemManager::cancelStartupSettling(std::string_view reason) {
    if (!isInStartupSettling_ && !(startupSettlingTask_ && !startupSettlingTask_.isFinished())) return;
    if (!settlingExpectedBundleIDs_.empty()) {
        log_.debug(std::string(reason) + ": settling cancel ignored; " +
                   std::to_string(settlingExpectedBundleIDs_.size()) + " expected bundle ID(s) still pending");
        return;
    }
    if (settlingKind_ == SettlingKind::cold) {
        log_.debug(std::string(reason) + ": settling cancel ignored; performSetup settling in flight");
        return;
    }
    startupSettlingTask_.cancel();
    endSettling();
    log_.debug(std::string(reason) + ": settling period cancelled");
}

void MenuBarItemManager::endSettling() {
    isInStartupSettling_ = false;
    settlingDeadline_.reset();
    settlingKind_.reset();
    settlingExpectedBundleIDs_.clear();
}

}  // namespace vell
