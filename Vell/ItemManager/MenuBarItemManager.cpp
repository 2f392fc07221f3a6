#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Clicks/ItemClicker.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Layout/BlockedItemRestore.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/PendingRelocator.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/StaleIdentifierLedger.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// The collaborators' automatic moves: on the active menu bar's display, without waiting for the person's input to
// pause; through the manager's own `move`, which tests may replace.
auto automaticMove(MenuBarItemManager& manager) {
    return [&manager](MenuBarItem item, MoveDestination destination, MoveOptions options) {
        return manager.move(std::move(item), std::move(destination), std::nullopt, true, std::move(options));
    };
}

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
      controlItemDiscovery_(std::make_unique<ControlItemDiscovery>(ControlItemDiscovery::Dependencies{
          .reader = reader_,
          .log = log_,
          .sections = [this]() -> SectionControlItems* { return started() ? &started()->sections : nullptr; },
          .spacers = [this]() -> const SpacerWindows* { return started() ? started()->spacers : nullptr; },
          .isAlwaysHiddenSectionEnabled = [this] { return isAlwaysHiddenSectionEnabled(); },
      })),
      controlItemMaintenance_(std::make_unique<ControlItemMaintenance>(ControlItemMaintenance::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .log = log_,
          .discovery = *controlItemDiscovery_,
          .isDraggingMenuBarItem = [this] { return isDraggingMenuBarItem(); },
          .moveAutomatically = [this](AutomaticMove request) { return moveAutomatically(std::move(request)); },
          .cacheItems = [this](CacheOptions options) { return cacheItemsRegardless(std::nullopt, options); },
      })),
      eventSemaphore(std::make_unique<SimpleSemaphore>(1)),
      failureLedger(std::make_unique<MenuBarItemFailureLedger>(defaults_)),
      staleIdentifierLedger(std::make_unique<StaleIdentifierLedger>(defaults_)),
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
          .inputSuspension = [this] { return startedInputSuspension(); },
          .controlItemWindowNumber = [this](MenuBarSectionName name) { return controlItemWindowNumber(name); },
          .controlItemWindowID = [this](MenuBarSectionName name) { return controlItemWindowID(name); },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .isBulkApplyInProgress = [this] { return isBulkApplyInProgress.get(); },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
      })),
      clicker_(std::make_unique<ItemClicker>(ItemClicker::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .advanced = advanced_,
          .log = log_,
          .eventSemaphore = *eventSemaphore,
          .failureLedger = *failureLedger,
          .moves = *moves_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .currentBounds = [this](MenuBarItem item) { return currentBounds(std::move(item)); },
      })),
      cache_(std::make_unique<CachePipeline>(CachePipeline::Dependencies{
          .log = log_,
          .lastMoveOperationTimestamp = lastMoveOperationTimestamp,
          .runWaitedPass =
              [this](std::int64_t waiterToken) {
                  return cacheItemsRegardless(std::nullopt, {.skipRecentMoveCheck = true, .resolveSourcePID = true},
                                              waiterToken);
              },
      })),
      layoutBatches_(std::make_unique<LayoutBatches>(LayoutBatches::Dependencies{
          .circuitBreaker = moves_->circuitBreaker(),
          .log = log_,
          .cancelProfileResort = [this] { profileResort_->cancel(); },
      })),
      menuOpenCheck_(std::make_unique<MenuOpenCheck>(MenuOpenCheck::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .itemCache = itemCache,
          .log = log_,
      })),
      newItems_(std::make_unique<NewItemsPlacer>(NewItemsPlacer::Dependencies{
          .store = *layout_,
          .log = log_,
          .bridging = reader_.bridging(),
          .itemCache = itemCache,
          .activeProfileLayout = [this]() -> const auto& { return activeProfileLayout.get(); },
          .isTemporarilyShown =
              [this](const std::string& identifier) {
                  return std::ranges::any_of(temporaryShows_->shownItems(), [&](const auto& context) {
                      return context->tag.tagIdentifier() == identifier;
                  });
              },
          .isStarted = [this] { return started() != nullptr; },
      })),
      profileResort_(std::make_unique<ProfileResort>(ProfileResort::Dependencies{
          .batches = *layoutBatches_,
          .log = log_,
          .activeProfileLayout = [this] { return activeProfileLayout.get(); },
          .isInStartupSettling = [this] { return isInStartupSettling.get(); },
          .isRestoringItemOrder = [this] { return isRestoringItemOrder.get(); },
          .reapply =
              [this](ProfileLayoutSpec layout, std::function<bool()> isStillCurrent) {
                  return applyProfileLayout(std::move(layout), ApplySource::profile, true, false, false,
                                            std::move(isStillCurrent));
              },
      })),
      pending_(std::make_unique<PendingRelocator>(PendingRelocator::Dependencies{
          .store = *layout_,
          .log = log_,
          .bridging = reader_.bridging(),
          .temporarilyShownTags =
              [this] {
                  const auto& underWay = temporaryShows_->showsUnderWay();
                  std::set<std::string> tags(underWay.begin(), underWay.end());
                  for (const auto& context : temporaryShows_->shownItems()) {
                      tags.insert(context->tag.tagIdentifier());
                  }
                  return tags;
              },
          .move =
              [this](MenuBarItem item, MoveDestination destination, MoveOptions options) {
                  return move(std::move(item), destination, std::nullopt, true, std::move(options));
              },
          .reportAutomaticMoveFailure =
              [this](MenuBarItem item, std::optional<MoveDestination> destination,
                     std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                     std::string requester) {
                  return reportAutomaticMoveFailure(std::move(item), destination, expectedSection, std::move(error),
                                                    std::move(requester));
              },
      })),
      sectionOrder_(std::make_unique<SectionOrderKeeper>(SectionOrderKeeper::Dependencies{
          .store = *layout_,
          .log = log_,
          .workspace = reader_.workspace(),
          .itemCache = itemCache,
          .moves = *moves_,
          .notchOverflowEjectedUIDs = notchOverflowEjectedUIDs,
          .triggerControlledItemIdentifiers =
              [this]() -> const auto& { return triggerControlledItemIdentifiers.get(); },
          .triggerLayoutRestorationItemIdentifiers =
              [this]() -> const auto& { return triggerLayoutRestorationItemIdentifiers.get(); },
          .isSectionOrderCandidate = &MenuBarItemManager::isSectionOrderCandidate,
          .savedOrderRespectingTriggers = &MenuBarItemManager::savedOrderRespectingTriggers,
          .describeSectionOrderChange =
              [](const SectionOrder& previous, const SectionOrder& current) {
                  return describeSectionOrderChange(previous, current);
              },
          .itemGroups = [this]() -> const Observable<MenuBarItemGroupSet>* {
              return started() ? &started()->itemGroups : nullptr;
          },
          .profiles = [this]() -> ActiveProfileLayout* { return started() ? &started()->profiles : nullptr; },
          .applySavedOrderLayout =
              [this](ProfileLayoutSpec layout) {
                  return applyProfileLayout(std::move(layout), ApplySource::savedOrder, false, false, false, nullptr);
              },
          .startFullPass = [this] { startFullPass(); },
          .enforceConcealedSectionOrderOnNextSavedApply =
              [this] { enforceConcealedSectionOrderOnNextSavedApply.set(true); },
          .deferSavedOrderDecision = [this] { cachePass_->deferSavedOrderDecision(); },
      })),
      temporaryShows_(std::make_unique<TemporaryShows>(TemporaryShows::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .general = general_,
          .layout = *layout_,
          .itemCache = itemCache,
          .isBulkApplyInProgress = isBulkApplyInProgress,
          .log = log_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .move = [this](MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                         bool skipInputPause, MoveOptions options) {
              return move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
          },
          .click = [this](MenuBarItem item, std::uint32_t button, bool skipInputPause, int maxAttempts) {
              return click(std::move(item), button, skipInputPause, maxAttempts);
          },
          .pressElectronItem = [this](const MenuBarItem& item) {
              return isElectronAppItem(platform_.workspace(), item) &&
                     pressItemViaAccessibility(item, reader_.bridging());
          },
          .waitForRelaunchMarker = &MenuBarItemManager::makeWaitForRelaunchMarker,
      })),
      moveFailureReporter_(std::make_unique<MoveFailureReporter>(MoveFailureReporter::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .log = log_,
          .notifications = [this]() -> UserNotifications* { return started() ? &started()->notifications : nullptr; },
          .assembleReport =
              [this](const MoveFailureDiagnosticReport::Failure& failure,
                     const MoveFailureDiagnosticReport::LiveState& live, const DiagnosticLogger& logger) {
                  return MoveFailureDiagnosticReport::assemble(failure, *this, live, logger);
              },
      })),
      notchOverflow_(std::make_unique<NotchOverflowRebalancer>(NotchOverflowRebalancer::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .advanced = advanced_,
          .spacing = spacing_,
          .failureLedger = *failureLedger,
          .log = log_,
          .ejectedIdentifiers = notchOverflowEjectedUIDs,
          .lastMoveOperationTimestamp = lastMoveOperationTimestamp,
          .isStarted = [this] { return started() != nullptr; },
          .isLayoutWorkUnderWay =
              [this] {
                  return isApplyingProfileLayout.get() || isRestoringItemOrder.get() || isInStartupSettling.get() ||
                         isBulkApplyInProgress.get() || !temporaryShows_->shownItems().empty();
              },
          .areAutomaticMovesAllowed =
              [this](std::string_view context, bool logAtDebug) {
                  return areAutomaticMovesAllowed(context, logAtDebug);
              },
          .isProfileLayoutActive = [this] { return activeProfileLayout.get().has_value(); },
          .scheduleProfileResort = [this] { scheduleProfileResort(); },
          .move = automaticMove(*this),
          .reportMoveFailure =
              [this](MenuBarItem item, MoveDestination destination, std::exception_ptr failure) {
                  return reportAutomaticMoveFailure(std::move(item), std::move(destination), MenuBarSectionName::hidden,
                                                    std::move(failure), "notch overflow management");
              },
      })),
      layoutReset_(std::make_unique<LayoutReset>(LayoutReset::Dependencies{
          .reader = reader_,
          .defaults = defaults_,
          .advanced = advanced_,
          .log = log_,
          .store = *layout_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .staleIdentifierLedger = *staleIdentifierLedger,
          .itemCache = itemCache,
          .isResettingLayout = isResettingLayout,
          .started = [this]() -> std::optional<LayoutReset::Started> {
              const Collaborators* const given = started();
              if (!given) return std::nullopt;
              return LayoutReset::Started{given->sections, given->input, given->images};
          },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .move = automaticMove(*this),
          .endStartupSettling =
              [this] {
                  startupSettlingTask.modify([](TaskHandle<void>& task) { task.cancel(); });
                  isInStartupSettling.set(false);
                  settlingDeadline.set(std::nullopt);
                  settlingExpectedBundleIDs.set({});
                  settlingKind.set(std::nullopt);
              },
          .forgetProfileLayout =
              [this] {
                  activeProfileLayout.set(std::nullopt);
                  activeProfileItemIdentifiers.set({});
                  profileSortedItemIdentifiers.set({});
                  profileResort_->cancel();
              },
          .forgetTemporarilyShownItems = [this] { temporaryShows_->forgetShownItems(); },
          .suppressNextNewLeftmostItemRelocation =
              [this](bool suppress) { suppressNextNewLeftmostItemRelocation.set(suppress); },
          .forgetItemCache =
              [this] {
                  cachePassMemory->resetCachedWindowState();
                  itemCache.set(ItemCache{});
              },
          .startBackgroundCacheWait =
              [this](Continuation<void> continuation) { startBackgroundCacheWait(std::move(continuation)); },
      })),
      blockedItemRestore_(std::make_unique<BlockedItemRestore>(BlockedItemRestore::Dependencies{
          .reader = reader_,
          .log = log_,
          .discovery = *controlItemDiscovery_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .move = automaticMove(*this),
      })),
      leftmostRelocator_(std::make_unique<NewLeftmostItemRelocator>(NewLeftmostItemRelocator::Dependencies{
          .store = *layout_,
          .log = log_,
          .bridging = reader_.bridging(),
          .itemCache = itemCache,
          .newItems = *newItems_,
          .suppressNextRelocation = suppressNextNewLeftmostItemRelocation,
          .isStarted = [this] { return started() != nullptr; },
          .isSettling = [this] { return isInStartupSettling.get(); },
          .isOwnSpacer = [this](const MenuBarItem& item) { return controlItemDiscovery_->isOwnSpacer(item); },
          .relocateVellIcon =
              [this](MenuBarItem icon, MenuBarItem hiddenControlItem, std::function<bool()> gate) {
                  return relocateVellIcon(std::move(icon), std::move(hiddenControlItem), std::move(gate));
              },
          .moveAutomatically = [this](AutomaticMove request) { return moveAutomatically(std::move(request)); },
      })),
      savedLayout_(std::make_unique<SavedLayoutApplier>(SavedLayoutApplier::Dependencies{
          .store = *layout_,
          .log = log_,
          .platform = platform_,
          .advanced = advanced_,
          .batches = *layoutBatches_,
          .pendingDivergenceObservedAt = pendingDivergenceObservedAt,
          .enforceConcealedSectionOrderOnNextSavedApply = enforceConcealedSectionOrderOnNextSavedApply,
          .suppressNextNewLeftmostItemRelocation = suppressNextNewLeftmostItemRelocation,
          .notchOverflowEjectedUIDs = notchOverflowEjectedUIDs,
          .isStarted = [this] { return started() != nullptr; },
          .isApplyingProfileLayout = [this] { return isApplyingProfileLayout.get(); },
          .hasRecentMoveOperation = [this](Duration duration) { return hasRecentMoveOperation(duration); },
          .areAutomaticMovesAllowed =
              [this](std::string_view context, bool logAtDebug) {
                  return areAutomaticMovesAllowed(context, logAtDebug);
              },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .controlItemWindowID = [this](MenuBarSectionName name) { return controlItemWindowID(name); },
          .temporarilyShownIdentifiers =
              [this] {
                  std::set<std::string> identifiers;
                  for (const auto& context : temporaryShows_->shownItems()) {
                      identifiers.insert(context->tag.tagIdentifier());
                  }
                  return identifiers;
              },
          .triggerControlledItemIdentifiers =
              [this]() -> const auto& { return triggerControlledItemIdentifiers.get(); },
          .restorationShields = [this]() -> const auto& { return triggerLayoutRestorationItemIdentifiers.get(); },
          .clearRestorationShields =
              [this](const std::set<std::string>& clearing) {
                  triggerLayoutRestorationItemIdentifiers.modify([&](std::set<std::string>& current) {
                      for (const std::string& identifier : clearing) current.erase(identifier);
                  });
              },
          .triggerMatches = &MenuBarItemManager::triggerMatches,
          .savedOrderRespectingTriggers = &MenuBarItemManager::savedOrderRespectingTriggers,
          .applyProfileLayout =
              [this](ProfileLayoutSpec layout, ApplySource source, bool isAutomatic, bool skipsStartupSettlingWait,
                     bool enforcesConcealedSectionOrder, std::function<bool()> isStillCurrent) {
                  return applyProfileLayout(std::move(layout), source, isAutomatic, skipsStartupSettlingWait,
                                            enforcesConcealedSectionOrder, std::move(isStillCurrent));
              },
          .profileApplyGeometry = &MenuBarItemManager::profileApplyGeometry,
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .checkParkedHiddenControlItem =
              [this](std::string reason, const MenuBarItem& hiddenControlItem, std::span<const MenuBarItem> items) {
                  checkParkedHiddenControlItem(std::move(reason), hiddenControlItem, items);
              },
          .relocateVellIconIfNeeded =
              [this](MenuBarItem hiddenControlItem, std::vector<MenuBarItem> items) {
                  return relocateVellIconIfNeeded(std::move(hiddenControlItem), std::move(items));
              },
      })),
      cachePass_(std::make_unique<CachePass>(CachePass::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .log = log_,
          .pipeline = *cache_,
          .stages = *this,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .moves = *moves_,
          .batches = *layoutBatches_,
          .temporaryShows = *temporaryShows_,
          .leftmostRelocator = *leftmostRelocator_,
          .pendingRelocator = *pending_,
          .sectionOrder = *sectionOrder_,
          .managerAlive = alive_,
          .itemCache = itemCache,
          .savedSectionOrder = savedSectionOrder,
          .lastMoveOperationTimestamp = lastMoveOperationTimestamp,
          .lastUserMoveOperationTimestamp = lastUserMoveOperationTimestamp,
          .pendingDivergenceObservedAt = pendingDivergenceObservedAt,
          .isTerminating = isTerminating,
          .isResettingLayout = isResettingLayout,
          .isInStartupSettling = isInStartupSettling,
          .isApplyingProfileLayout = isApplyingProfileLayout,
          .isRestoringItemOrder = isRestoringItemOrder,
          .isRestoringItemOrderTimestamp = isRestoringItemOrderTimestamp,
          .activeProfileLayout = activeProfileLayout,
          .activeProfileItemIdentifiers = activeProfileItemIdentifiers,
          .profileSortedItemIdentifiers = profileSortedItemIdentifiers,
          .isDraggingMenuBarItem = [this] { return isDraggingMenuBarItem(); },
          .reusingCachedIdentities = &MenuBarItemManager::reusingCachedIdentities,
      })),
      cachePassMemory(&cachePass_->memory()) {}

InputSuspension* MenuBarItemManager::startedInputSuspension() const { return started() ? &started()->input : nullptr; }

MenuBarItemManager::~MenuBarItemManager() {
    // What runs on after the manager is gone stops first, in this order; the properties go after.
    cacheTickCancellable.valueAtTeardown().cancel();
    navigationStateObservationTask.valueAtTeardown().cancel();
    groupOrderObservationTask.valueAtTeardown().cancel();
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
    cachePass_->allowEarlySavedLayoutApply();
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

std::optional<LayoutBatchLease> MenuBarItemManager::acquireLayoutBatchLease(LayoutBatchKind kind) {
    return layoutBatches_->acquireLease(kind);
}

bool MenuBarItemManager::isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const {
    return layoutBatches_->isLeaseCurrent(generation, kind);
}

void MenuBarItemManager::releaseLayoutBatchLease(const LayoutBatchLease& lease) { layoutBatches_->releaseLease(lease); }

void MenuBarItemManager::scheduleProfileResort() { profileResort_->schedule(); }

void MenuBarItemManager::recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed) {
    layoutBatches_->recordBulkApplyOutcome(unenactedMoveCount, completed);
}

bool MenuBarItemManager::areAutomaticMovesAllowed(std::string_view context, bool logAtDebug) {
    return layoutBatches_->areAutomaticMovesAllowed(context, logAtDebug);
}

Task<TemporaryShowResult> MenuBarItemManager::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                              std::optional<DisplayID> displayID,
                                                              bool clickPromptly) {
    return temporaryShows_->temporarilyShow(std::move(item), button, displayID, clickPromptly);
}

Task<void> MenuBarItemManager::rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow) {
    return temporaryShows_->rehideTemporarilyShownItems(force, isCalledFromTemporarilyShow);
}

void MenuBarItemManager::removeTemporarilyShownItem(const MenuBarItemTag& tag) {
    temporaryShows_->removeTemporarilyShownItem(tag);
}

}  // namespace vell
