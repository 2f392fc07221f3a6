#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Cache/CacheGate.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/StaleIdentifierLedger.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

std::string_view name(MenuBarItemManager::SettlingKind kind) {
    switch (kind) {
        case MenuBarItemManager::SettlingKind::cold: return "cold";
        case MenuBarItemManager::SettlingKind::preflight: return "preflight";
        case MenuBarItemManager::SettlingKind::expectedSet: return "expectedSet";
    }
    return "unknown";
}

}  // namespace

MenuBarItemManager::MenuBarItemManager(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      defaults_(dependencies.defaults),
      advanced_(dependencies.advanced),
      general_(dependencies.general),
      spacing_(dependencies.spacing),
      log_(std::move(dependencies.log)),
      layout_(std::make_unique<LayoutStore>(LayoutStore::Dependencies{
          .defaults = defaults_,
          .log = log_,
          .controlCenterDisplayNames = [this] { return controlCenterDisplayNames(); },
      })),
      eventSemaphore(std::make_unique<SimpleSemaphore>(1)),
      failureLedger(std::make_unique<MenuBarItemFailureLedger>(defaults_)),
      staleIdentifierLedger(std::make_unique<StaleIdentifierLedger>(defaults_)),
      cachePassMemory(std::make_unique<CachePassMemory>()),
      cacheGate(std::make_shared<CacheGate>()),
      knownItemIdentifiers(layout_->knownItemIdentifiers()),
      pinnedHiddenBundleIDs(layout_->pinnedHiddenBundleIDs()),
      pinnedAlwaysHiddenBundleIDs(layout_->pinnedAlwaysHiddenBundleIDs()),
      pendingRelocations(layout_->pendingRelocations()),
      pendingReturnDestinations(layout_->pendingReturnDestinations()),
      savedSectionOrder(layout_->savedSectionOrder()),
      newItemsPlacement(layout_->newItemsPlacement()),
      moves_(std::make_unique<MoveEngine>(MoveEngine::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .defaults = defaults_,
          .log = log_,
          .eventSemaphore = *eventSemaphore,
          .failureLedger = *failureLedger,
          .lastMoveOperationTimestamp = lastMoveOperationTimestamp,
          .inputSuspension = [this]() -> InputSuspension* {
              const Collaborators* const started = collaborators.get().get();
              return started ? &started->input : nullptr;
          },
          .controlItemWindowNumber = [this](MenuBarSectionName name) { return controlItemWindowNumber(name); },
          .controlItemWindowID = [this](MenuBarSectionName name) { return controlItemWindowID(name); },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .isBulkApplyInProgress = [this] { return isBulkApplyInProgress.get(); },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
      })),
      menuOpenCheck_(std::make_unique<MenuOpenCheck>(MenuOpenCheck::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .itemCache = itemCache,
          .log = log_,
      })),
      moveFailureReporter_(std::make_unique<MoveFailureReporter>(MoveFailureReporter::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .log = log_,
          .notifications = [this]() -> UserNotifications* {
              const Collaborators* const started = collaborators.get().get();
              return started ? &started->notifications : nullptr;
          },
          .assembleReport =
              [this](const MoveFailureDiagnosticReport::Failure& failure,
                     const MoveFailureDiagnosticReport::LiveState& live, const DiagnosticLogger& logger) {
                  return MoveFailureDiagnosticReport::assemble(failure, *this, live, logger);
              },
      })) {}

MenuBarItemManager::~MenuBarItemManager() {
    // What runs on after the manager is gone stops first, in this order; the properties go after.
    rehideTimer.valueAtTeardown().cancel();
    rehideCancellable.valueAtTeardown().cancel();
    cacheTickCancellable.valueAtTeardown().cancel();
    navigationStateObservationTask.valueAtTeardown().cancel();
    groupOrderObservationTask.valueAtTeardown().cancel();
}

std::int64_t MenuBarItemManager::addBackgroundCacheWaiter(Continuation<void> continuation) {
    nextBackgroundCacheWaiterToken.modify([](std::int64_t& token) { ++token; });
    const std::int64_t token = nextBackgroundCacheWaiterToken.get();
    backgroundCacheWaiters.modify([&](auto& waiters) { waiters.insert_or_assign(token, std::move(continuation)); });
    return token;
}

void MenuBarItemManager::resumeBackgroundCacheWaiter(std::int64_t token) {
    std::optional<Continuation<void>> removed;
    backgroundCacheWaiters.modify([&](auto& waiters) {
        if (auto entry = waiters.extract(token)) removed = std::move(entry.mapped());
    });
    if (removed) removed->resume();
}

void MenuBarItemManager::startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                                       Duration maxDuration) {
    std::set<std::string> merged = settlingExpectedBundleIDs.get();
    merged.insert(expectedBundleIDs.begin(), expectedBundleIDs.end());
    const SettlingKind kind = !merged.empty()           ? SettlingKind::expectedSet
                              : reason == "performSetup" ? SettlingKind::cold
                                                         : SettlingKind::preflight;
    const auto runningKind = settlingKind.get();
    if (runningKind && kind == SettlingKind::preflight && *runningKind != SettlingKind::preflight) {
        settlingExpectedBundleIDs.set(std::move(merged));
        log_.debug(std::string(reason) + ": settling start ignored; " + std::string(name(*runningKind)) +
                   " settling already in flight");
        return;
    }
    const ContinuousInstant deadline =
        std::max(ContinuousClock::now() + maxDuration, settlingDeadline.get().value_or(ContinuousInstant{}));
    settlingDeadline.set(deadline);
    settlingExpectedBundleIDs.set(merged);
    settlingKind.set(kind);
    startupSettlingTask.set(TaskHandle<void>());
    isInStartupSettling.set(true);
    didAttemptEarlySavedLayoutApply.set(false);
    log_.debug(std::string(reason) + ": settling period started (max duration: " + durationDescription(maxDuration) +
               ")");
    startupSettlingTask.set(
        startTask(RunLoop::main(), runSettling(alive_, std::string(reason), std::move(merged), deadline)));
}

void MenuBarItemManager::cancelStartupSettling(std::string_view reason) {
    if (!isInStartupSettling.get() && !startupSettlingTask.get()) return;
    if (!settlingExpectedBundleIDs.get().empty()) {
        log_.debug(std::string(reason) + ": settling cancel ignored; " +
                   std::to_string(settlingExpectedBundleIDs.get().size()) + " expected bundle ID(s) still pending");
        return;
    }
    if (settlingKind.get() == SettlingKind::cold) {
        log_.debug(std::string(reason) + ": settling cancel ignored; performSetup settling in flight");
        return;
    }
    startupSettlingTask.set(TaskHandle<void>());
    isInStartupSettling.set(false);
    settlingDeadline.set(std::nullopt);
    settlingKind.set(std::nullopt);
    log_.debug(std::string(reason) + ": settling period cancelled");
}

void MenuBarItemManager::endSettling() {
    isInStartupSettling.set(false);
    settlingDeadline.set(std::nullopt);
    settlingExpectedBundleIDs.set({});
    settlingKind.set(std::nullopt);
}

Task<void> MenuBarItemManager::move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                                    bool skipInputPause, MoveOptions options) {
    co_await moves_->move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
}

Task<void> MenuBarItemManager::reportAutomaticMoveFailure(MenuBarItem item, std::optional<MoveDestination> destination,
                                                          std::optional<MenuBarSectionName> expectedSection,
                                                          std::exception_ptr error, std::string requester) {
    co_await moveFailureReporter_->report(std::move(item), std::move(destination), expectedSection, std::move(error),
                                          std::move(requester));
}

void MenuBarItemManager::reportAutomaticMoveFailureDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                                                            std::optional<MenuBarSectionName> expectedSection,
                                                            std::exception_ptr error, std::string requester) {
    moveFailureReporter_->reportDetached(std::move(item), std::move(destination), expectedSection, std::move(error),
                                         std::move(requester));
}

Task<bool> MenuBarItemManager::isAnyItemMenuOpen() { return menuOpenCheck_->isAnyItemMenuOpen(); }

Task<bool> MenuBarItemManager::rescueBlockedItem(MenuBarItem item) { co_return co_await moves_->rescueBlockedItem(std::move(item)); }

}  // namespace vell
