/*
 * Builds the manager as a web of collaborator objects that are wired to one another and back to
 * the manager. Layout storage, control items, moves, clicks, cache passes, profile layouts,
 * triggers and startup settling sit in separate collaborators, and work that crosses between them
 * often travels through the manager's own methods by way of lambdas. A direct reference needs a
 * target that already exists, so construction order matters, while a lambda looks its target up
 * when called and can name a member built later. Lambdas that hand out parts of started() give
 * null or nullopt while there is nothing started.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/CacheTriggers.h"
#include "Vell/ItemManager/Cache/ControlItemLookup.h"
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"
#include "Vell/ItemManager/Cache/ItemIdentityMemory.h"
#include "Vell/ItemManager/Clicks/ItemClicker.h"
#include "Vell/ItemManager/ControlItems/ControlItemDiscovery.h"
#include "Vell/ItemManager/ControlItems/ControlItemMaintenance.h"
#include "Vell/ItemManager/Layout/BlockedItemRestore.h"
#include "Vell/ItemManager/Layout/LayoutBatches.h"
#include "Vell/ItemManager/Layout/LayoutReset.h"
#include "Vell/ItemManager/Layout/NewItemsPlacer.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/ItemManager/Layout/NotchOverflowEjections.h"
#include "Vell/ItemManager/Layout/PendingRelocator.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "Vell/ItemManager/Layout/ProfileResort.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/MenuOpenCheck.h"
#include "Vell/ItemManager/MoveFailureReporter.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowRebalancer.h"
#include "Vell/ItemManager/StartupSettling.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"
#include "Vell/ItemManager/TriggerControlledItems.h"
#include "Vell/ItemManager/TriggerMover.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/StaleIdentifierLedger.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

// The collaborators' automatic moves: on the active menu bar's display, without waiting for the person's input to
// pause; through the manager's own `move`, which tests may replace.
auto automaticMove(MenuBarItemManager& manager) {
    // The closure holds the manager by reference and is valid only while the manager lives. The
    // collaborators that receive it here are owned by that same manager, which keeps the two
    // lifetimes together; a copy handed to anything that outlives the manager would dangle.
    return [&manager](MenuBarItem item, MoveDestination destination, MoveOptions options) {
        // The two fixed arguments are the display and skipInputPause, in that order. The caller's
        // options pass through unchanged, so a shouldProceed check set by a collaborator still
        // reaches the move.
        return manager.move(std::move(item), std::move(destination), std::nullopt, true, std::move(options));
    };
}

}  // namespace

// The declaration order in the class, not the order of this list, decides when each member is
// initialized. A member that is dereferenced here, or asked for a value as in
// moves_->eventSemaphore(), must therefore be declared before its user. Where two collaborators
// need each other, one side gets a lambda: profileResort_ takes *layoutBatches_ directly, while
// layoutBatches_ reaches the resort only when it cancels. Such a lambda must not be called while
// the members are still being built. The logger is moved out of dependencies into log_, so later
// initializers have to read log_.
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
          .cacheItems = [this](CacheOptions options) { return cacheItemsRegardless(std::nullopt, options); },
          .move = automaticMove(*this),
          .reportAutomaticMoveFailure =
              [this](MenuBarItem item, std::optional<MoveDestination> destination,
                     std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                     std::string requester) {
                  // The result of the report is returned to the maintenance code, unlike in the
                  // detached variant wired into profileLayoutApply_, which gives its caller
                  // nothing back. The item, destination, error and requester are moved on because
                  // the lambda owns its copies; the expected section is a small value and is
                  // simply copied.
                  return reportAutomaticMoveFailure(std::move(item), std::move(destination), expectedSection,
                                                    std::move(error), std::move(requester));
              },
      })),
      staleIdentifierLedger_(std::make_unique<StaleIdentifierLedger>(defaults_)),
      cachePassMemory_(std::make_unique<CachePassMemory>()),
      moves_(std::make_unique<MoveEngine>(MoveEngine::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .defaults = defaults_,
          .log = log_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .controlItemWindowNumber = [this](MenuBarSectionName name) { return controlItemWindowNumber(name); },
          .controlItemWindowID = [this](MenuBarSectionName name) { return controlItemWindowID(name); },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .isBulkApplyInProgress = [this] { return profileApplyState_->isBulkApplyInProgress().get(); },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
      })),
      clicker_(std::make_unique<ItemClicker>(ItemClicker::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .advanced = advanced_,
          .log = log_,
          .eventSemaphore = moves_->eventSemaphore(),
          .failureLedger = moves_->failureLedger(),
          .moves = *moves_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .currentBounds = [this](MenuBarItem item) { return currentBounds(std::move(item)); },
      })),
      cache_(std::make_unique<CachePipeline>(CachePipeline::Dependencies{
          .log = log_,
          .moveTimestamps = *moves_,
          .runWaitedPass =
              [this](std::int64_t waiterToken) {
                  // The waiter's token goes along as a third argument, which the other cache
                  // callbacks leave at its default. The options are the same two that a trigger's
                  // recache uses: skip the check for recent moves and resolve source process IDs.
                  return cacheItemsRegardless(std::nullopt, {.skipRecentMoveCheck = true, .resolveSourcePID = true},
                                              waiterToken);
              },
      })),
      controlItemLookup_(std::make_unique<ControlItemLookup>(ControlItemLookup::Dependencies{
          .reader = reader_,
          .log = log_,
          .discovery = *controlItemDiscovery_,
          .cache = *cache_,
          .memory = *cachePassMemory_,
          .isStarted = [this] { return started() != nullptr; },
          .isAlwaysHiddenSectionEnabled = [this] { return isAlwaysHiddenSectionEnabled(); },
          .isCachePassCancelled = [this](std::string_view message) { return isCachePassCancelled(message); },
          .scheduleRecoveryCachePass = [this] { scheduleRecoveryCachePass(); },
          .refreshDegradedItemIdentities =
              [this](std::span<const MenuBarItem> items) { refreshDegradedItemIdentities(items); },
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
          .activeProfileLayout = [this]() -> const auto& { return profileApplyState_->activeProfileLayout(); },
          .isTemporarilyShown =
              [this](const std::string& identifier) {
                  // Compares whole tag identifiers, without any base form, and gives false when no
                  // item is shown. Only items already in shownItems() count; a show that is still
                  // under way does not, although the pending relocator's callback below includes
                  // those as well. The list is read anew at each call, so the answer follows the
                  // current shows.
                  return std::ranges::any_of(temporaryShows_->shownItems(), [&](const auto& context) {
                      return context->tag.tagIdentifier() == identifier;
                  });
              },
          .isStarted = [this] { return started() != nullptr; },
      })),
      profileResort_(std::make_unique<ProfileResort>(ProfileResort::Dependencies{
          .batches = *layoutBatches_,
          .log = log_,
          .activeProfileLayout = [this] { return profileApplyState_->activeProfileLayout(); },
          .isInStartupSettling = [this] { return isInStartupSettling(); },
          .isRestoringItemOrder = [this] { return profileApplyState_->isRestoringItemOrder(); },
          .reapply =
              [this](ProfileLayoutSpec layout, std::function<bool()> isStillCurrent) {
                  // The three flags are, in order, isAutomatic, skipsStartupSettlingWait and
                  // enforcesConcealedSectionOrder. A resort thus counts as automatic, still waits
                  // for startup settling and does not enforce the order of the concealed sections.
                  // The isStillCurrent function goes along, so the apply can ask whether the
                  // layout is still the wanted one.
                  return applyProfileLayout(std::move(layout), ApplySource::profile, true, false, false,
                                            std::move(isStillCurrent));
              },
      })),
      profileApplyState_(std::make_unique<ProfileApplyState>(ProfileApplyState::Dependencies{
          .store = *layout_,
          .batches = *layoutBatches_,
          .resort = *profileResort_,
          .log = log_,
      })),
      pending_(std::make_unique<PendingRelocator>(PendingRelocator::Dependencies{
          .store = *layout_,
          .log = log_,
          .bridging = reader_.bridging(),
          .temporarilyShownTags =
              [this] {
                  // Joins the shows under way with the items already shown, so an item keeps its
                  // place in the result as it passes from one group to the other. The set drops
                  // repeats: a and b under way with b and c shown give a, b and c.
                  const auto& underWay = temporaryShows_->showsUnderWay();
                  std::set<std::string> tags(underWay.begin(), underWay.end());
                  for (const auto& context : temporaryShows_->shownItems()) {
                      tags.insert(context->tag.tagIdentifier());
                  }
                  return tags;
              },
          .move =
              [this](MenuBarItem item, MoveDestination destination, MoveOptions options) {
                  // Passes the same fixed arguments as automaticMove, written out here: no display
                  // is named and the input pause is skipped. A change to how automatic moves are
                  // made has to be carried over to this lambda too, or the pending relocator's
                  // moves will differ from those of the other collaborators.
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
      notchOverflowEjections_(std::make_unique<NotchOverflowEjections>()),
      sectionOrder_(std::make_unique<SectionOrderKeeper>(SectionOrderKeeper::Dependencies{
          .store = *layout_,
          .log = log_,
          .workspace = reader_.workspace(),
          .itemCache = itemCache,
          .moves = *moves_,
          .notchOverflowEjections = *notchOverflowEjections_,
          .triggerControlledItemIdentifiers =
              [this]() -> const auto& { return triggers_->controlledIdentifiers(); },
          .triggerLayoutRestorationItemIdentifiers =
              [this]() -> const auto& { return triggers_->restorationShields(); },
          .itemGroups = [this]() -> const Observable<MenuBarItemGroupSet>* {
              // The pointer leads into the started collaborators and is looked up at each call,
              // since there may be none when the keeper is built. The keeper has to be ready for
              // null.
              return started() ? &started()->itemGroups : nullptr;
          },
          .profiles = [this]() -> ActiveProfileLayout* { return started() ? &started()->profiles : nullptr; },
          .applySavedOrderLayout =
              [this](ProfileLayoutSpec layout) {
                  // A saved order is applied as not automatic, with the startup settling wait kept
                  // and the concealed section order not enforced. The nullptr becomes an empty
                  // isStillCurrent function, and calling an empty std::function throws, so the
                  // apply has to test it before use.
                  return applyProfileLayout(std::move(layout), ApplySource::savedOrder, false, false, false, nullptr);
              },
          .startFullPass = [this] { startFullPass(); },
          .enforceConcealedSectionOrderOnNextSavedApply =
              [this] { savedLayout_->enforceConcealedSectionOrderOnNextApply(); },
          .deferSavedOrderDecision = [this] { cachePass_->deferSavedOrderDecision(); },
      })),
      temporaryShows_(std::make_unique<TemporaryShows>(TemporaryShows::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .general = general_,
          .layout = *layout_,
          .itemCache = itemCache,
          .profileState = *profileApplyState_,
          .log = log_,
          .inputSuspension = [this] { return startedInputSuspension(); },
          .move = [this](MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                         bool skipInputPause, MoveOptions options) {
              // Unlike automaticMove, this leaves the display and the choice to skip the input
              // pause to the caller, because a temporary show may name a display and need not skip
              // the pause. The arguments keep the order of move.
              return move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
          },
          .click = [this](MenuBarItem item, std::uint32_t button, bool skipInputPause, int maxAttempts) {
              return click(std::move(item), button, skipInputPause, maxAttempts);
          },
          .pressElectronItem = [this](const MenuBarItem& item) {
              // The app check comes first and && stops there, so no accessibility press is sent to
              // an item that fails it. True means that the item passed the check and the press
              // reported success; false does not tell which of the two was missing.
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
                  // The manager's state is collected when a report is assembled, not when the
                  // reporter is built, so the report describes the manager as it is at that
                  // moment. The failure, the live state and the logger come from the reporter.
                  return MoveFailureDiagnosticReport::assemble(failure, moveFailureReportState(), live, logger);
              },
      })),
      notchOverflow_(std::make_unique<NotchOverflowRebalancer>(NotchOverflowRebalancer::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .advanced = advanced_,
          .spacing = spacing_,
          .failureLedger = moves_->failureLedger(),
          .log = log_,
          .ejections = *notchOverflowEjections_,
          .moveTimestamps = *moves_,
          .isStarted = [this] { return started() != nullptr; },
          .isLayoutWorkUnderWay =
              [this] {
                  // One of these five conditions is enough to count as layout work: a profile
                  // being applied, an item order being restored, startup settling, a bulk apply,
                  // or at least one temporarily shown item. The last one matters because a shown
                  // item sits away from its usual place, so the bar does not have its settled
                  // layout.
                  return profileApplyState_->isApplyingProfileLayout() || profileApplyState_->isRestoringItemOrder() ||
                         isInStartupSettling() || profileApplyState_->isBulkApplyInProgress().get() ||
                         !temporaryShows_->shownItems().empty();
              },
          .areAutomaticMovesAllowed =
              [this](std::string_view context, bool logAtDebug) {
                  return areAutomaticMovesAllowed(context, logAtDebug);
              },
          .isProfileLayoutActive = [this] { return profileApplyState_->activeProfileLayout().has_value(); },
          .scheduleProfileResort = [this] { scheduleProfileResort(); },
          .move = automaticMove(*this),
          .reportMoveFailure =
              [this](MenuBarItem item, MoveDestination destination, std::exception_ptr failure) {
                  // Hidden is reported as the expected section whatever the destination says, so
                  // this callback suits only moves that are meant to end there. The fixed
                  // requester text is what tells these failures apart from those of other
                  // automatic moves.
                  return reportAutomaticMoveFailure(std::move(item), std::move(destination), MenuBarSectionName::hidden,
                                                    std::move(failure), "notch overflow management");
              },
      })),
      leftmostRelocator_(std::make_unique<NewLeftmostItemRelocator>(NewLeftmostItemRelocator::Dependencies{
          .store = *layout_,
          .log = log_,
          .bridging = reader_.bridging(),
          .itemCache = itemCache,
          .newItems = *newItems_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .isStarted = [this] { return started() != nullptr; },
          .isSettling = [this] { return isInStartupSettling(); },
      })),
      layoutReset_(std::make_unique<LayoutReset>(LayoutReset::Dependencies{
          .reader = reader_,
          .defaults = defaults_,
          .advanced = advanced_,
          .log = log_,
          .store = *layout_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .newLeftmostItems = *leftmostRelocator_,
          .staleIdentifierLedger = *staleIdentifierLedger_,
          .itemCache = itemCache,
          .started = [this]() -> std::optional<LayoutReset::Started> {
              // Calls started() once and works from that pointer, so the check and the three
              // members refer to the same object. A nullopt tells the reset that there is nothing
              // started to work with; otherwise it gets sections, input and images as one bundle
              // and needs no further null checks.
              const Collaborators* const given = started();
              if (!given) return std::nullopt;
              return LayoutReset::Started{given->sections, given->input, given->images};
          },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .move = automaticMove(*this),
          .endStartupSettling = [this] { settling_->end(); },
          .forgetProfileLayout = [this] { profileApplyState_->forgetProfileLayout(); },
          .forgetTemporarilyShownItems = [this] { temporaryShows_->forgetShownItems(); },
          .forgetItemCache =
              [this] {
                  // Three pieces of remembered state go together: the window state kept between
                  // passes, the identity baselines and the item cache. If one stayed behind, a
                  // later pass could set a fresh reading against leftovers from before the reset.
                  // The item cache is replaced last, so whatever reacts to the empty cache finds
                  // the other two already cleared.
                  cachePassMemory_->resetCachedWindowState();
                  itemIdentities_->forgetBaselines();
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
      savedLayout_(std::make_unique<SavedLayoutApplier>(SavedLayoutApplier::Dependencies{
          .store = *layout_,
          .log = log_,
          .platform = platform_,
          .advanced = advanced_,
          .batches = *layoutBatches_,
          .newLeftmostItems = *leftmostRelocator_,
          .notchOverflowEjections = *notchOverflowEjections_,
          .profileApplyState = *profileApplyState_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .isStarted = [this] { return started() != nullptr; },
          .hasRecentMoveOperation = [this](Duration duration) { return hasRecentMoveOperation(duration); },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .temporarilyShownIdentifiers =
              [this] {
                  // Collects only items that are already shown and leaves out shows still under
                  // way, unlike the pending relocator's callback. The set is returned by value, so
                  // it is a snapshot: a show that begins or ends later in the same apply does not
                  // change it.
                  std::set<std::string> identifiers;
                  for (const auto& context : temporaryShows_->shownItems()) {
                      identifiers.insert(context->tag.tagIdentifier());
                  }
                  return identifiers;
              },
          .triggerControlledItemIdentifiers =
              [this]() -> const auto& { return triggers_->controlledIdentifiers(); },
          .restorationShields = [this]() -> const auto& { return triggers_->restorationShields(); },
          .clearRestorationShields =
              [this](const std::set<std::string>& clearing) { triggers_->clearRestorationShields(clearing); },
          .applyProfileLayout =
              [this](ProfileLayoutSpec layout, ApplySource source, bool isAutomatic, bool skipsStartupSettlingWait,
                     bool enforcesConcealedSectionOrder, std::function<bool()> isStillCurrent) {
                  // The arguments go on in the order that applyProfileLayout takes them. Three
                  // bools stand side by side, and swapping two of them would still compile, so
                  // compare this call with the literal flags in the resort and saved order
                  // callbacks when the signature changes.
                  return applyProfileLayout(std::move(layout), source, isAutomatic, skipsStartupSettlingWait,
                                            enforcesConcealedSectionOrder, std::move(isStillCurrent));
              },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .checkParkedHiddenControlItem =
              [this](std::string reason, const MenuBarItem& hiddenControlItem, std::span<const MenuBarItem> items) {
                  // The lambda returns nothing, so the saved layout code learns no outcome from
                  // the check. Both the control item and the span of items are borrowed from the
                  // caller, and whatever is needed after the call has to be copied. Going through
                  // the manager lets savedLayout_ reach profileLayoutApply_ without holding a
                  // reference to it.
                  profileLayoutApply_->checkParkedHiddenControlItem(std::move(reason), hiddenControlItem, items);
              },
      })),
      profileLayoutApply_(std::make_unique<ProfileLayoutApply>(ProfileLayoutApply::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .defaults = defaults_,
          .advanced = advanced_,
          .spacing = spacing_,
          .log = log_,
          .moves = *moves_,
          .profileApplyState = *profileApplyState_,
          .batches = *layoutBatches_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .failureLedger = moves_->failureLedger(),
          .staleIdentifiers = *staleIdentifierLedger_,
          .notchOverflowEjections = *notchOverflowEjections_,
          .store = *layout_,
          .isStarted = [this] { return started() != nullptr; },
          .images = [this] { return started() ? &started()->images : nullptr; },
          .waitForStartupSettling = [this] { return waitForStartupSettling(); },
          .isAnyItemMenuOpen = [this] { return isAnyItemMenuOpen(); },
          .readActiveSpaceItems = [this] { return readActiveSpaceItems(); },
          .cacheItemsRegardless = [this](CacheOptions options) { return cacheItemsRegardless(std::nullopt, options); },
          .isAlwaysHiddenSectionEnabled = [this] { return isAlwaysHiddenSectionEnabled(); },
          .isDraggingMenuBarItem = [this] { return isDraggingMenuBarItem(); },
          .identifiersUnderTriggerControl =
              [this](const std::vector<std::string>& identifiers, std::span<const MenuBarItem> items) {
                  // Uses the same matching as triggerMatches, so an identifier whose full form has
                  // changed is still found as long as its base form is unambiguous among the given
                  // items. The answer covers controlled identifiers as well as those that are
                  // shielded until they are restored.
                  return identifiersUnderTriggerControl(identifiers, items);
              },
          .move = automaticMove(*this),
          .reportAutomaticMoveFailureDetached =
              [this](MenuBarItem item, std::optional<MoveDestination> destination,
                     std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                     std::string requester) {
                  // Nothing is returned, so the apply has no report to wait for and cannot tell
                  // how it ended. The item, destination, error and requester are moved into the
                  // call, so the report does not depend on the caller's variables.
                  reportAutomaticMoveFailureDetached(std::move(item), std::move(destination), expectedSection,
                                                     std::move(error), std::move(requester));
              },
      })),
      settling_(std::make_unique<StartupSettling>(StartupSettling::Dependencies{
          .log = log_,
          .itemCache = itemCache,
          .completedCacheCycles = cache_->completedCacheCycles(),
          .firstReadingEnded = [this] { return cacheTriggers_->initialReadingEnded(); },
          .cacheItems = [this](CacheOptions options) { return cacheItemsRegardless(std::nullopt, options); },
          .profiles = [this]() -> ActiveProfileLayout* { return started() ? &started()->profiles : nullptr; },
          .allowEarlySavedLayoutApply = [this] { cachePass_->allowEarlySavedLayoutApply(); },
      })),
      itemIdentities_(std::make_unique<ItemIdentityMemory>(ItemIdentityMemory::Dependencies{
          .reader = reader_,
          .defaults = defaults_,
          .layout = *layout_,
          .log = log_,
      })),
      degradedIdentities_(std::make_unique<DegradedItemIdentities>(DegradedItemIdentities::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .defaults = defaults_,
          .log = log_,
      })),
      triggers_(std::make_unique<TriggerControlledItems>(TriggerControlledItems::Dependencies{
          .itemCache = itemCache,
          .savedSectionOrder = layout_->savedSectionOrder(),
          .log = log_,
          .recache =
              [this] {
                  // Asks for a pass that skips the recent move check, so that a move made shortly
                  // before, perhaps by the trigger itself, does not hold it back. The options
                  // match those in triggerReleaseRecache and should change together with them.
                  return cacheItemsRegardless(std::nullopt,
                                              CacheOptions{.skipRecentMoveCheck = true, .resolveSourcePID = true});
              },
      })),
      triggerMover_(std::make_unique<TriggerMover>(TriggerMover::Dependencies{
          .reader = reader_,
          .advanced = advanced_,
          .log = log_,
          .isStarted = [this] { return started() != nullptr; },
          .isBulkLayoutOperationUnderWay =
              [this] {
                  // Four states count as bulk work: a layout reset, an item order restore, a
                  // profile apply and a bulk apply. Startup settling and temporarily shown items
                  // are not among them, unlike in the notch overflow check, so this condition does
                  // not hold trigger moves back during either.
                  return layoutReset_->isUnderWay() || profileApplyState_->isRestoringItemOrder() ||
                         profileApplyState_->isApplyingProfileLayout() ||
                         profileApplyState_->isBulkApplyInProgress().get();
              },
          .controlItemWindowID = [this](MenuBarSectionName name) { return controlItemWindowID(name); },
          .move = [this](MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                         bool skipInputPause, MoveOptions options) {
              // The mover passes its own display and pause choice instead of the fixed ones of
              // automaticMove, since a trigger can ask for an input pause before its move.
              return move(std::move(item), std::move(destination), displayID, skipInputPause, std::move(options));
          },
      })),
      cachePass_(std::make_unique<CachePass>(CachePass::Dependencies{
          .platform = platform_,
          .reader = reader_,
          .log = log_,
          .pipeline = *cache_,
          .stages = *this,
          .identities = *itemIdentities_,
          .controlItemLookup = *controlItemLookup_,
          .discovery = *controlItemDiscovery_,
          .maintenance = *controlItemMaintenance_,
          .moves = *moves_,
          .batches = *layoutBatches_,
          .temporaryShows = *temporaryShows_,
          .leftmostRelocator = *leftmostRelocator_,
          .pendingRelocator = *pending_,
          .sectionOrder = *sectionOrder_,
          .memory = *cachePassMemory_,
          .itemCache = itemCache,
          .savedSectionOrder = layout_->savedSectionOrder(),
          .savedLayout = *savedLayout_,
          .isTerminating = [this] { return isTerminating_; },
          .layoutReset = *layoutReset_,
          .isInStartupSettling = [this] { return isInStartupSettling(); },
          .profileState = *profileApplyState_,
          .isDraggingMenuBarItem = [this] { return isDraggingMenuBarItem(); },
      })),
      cacheTriggers_(std::make_unique<CacheTriggers>(CacheTriggers::Dependencies{
          .platform = platform_,
          .log = log_,
          .itemCache = itemCache,
          .knownItemIdentifiers = layout_->knownItemIdentifiers(),
          .settling = *this,
          .cacheItems = [this](CacheOptions options) { return cacheItemsRegardless(std::nullopt, options); },
          .cacheItemsIfNeeded = [this] { return cacheItemsIfNeeded(); },
          .startFullPass = [this] { startFullPass(); },
          .applyGroupOrderToLiveSections = [this] { return applyGroupOrderToLiveSections(); },
          .images = [this]() -> ItemImageUpdates* { return started() ? &started()->images : nullptr; },
      })) {
    // The manager has to be created on the main actor. The check stands in the body and so runs
    // once the members above have been initialized.
    requireMainActor();
}

// Gives a borrowed pointer into the started collaborators, or null when there are none. The move
// engine, the clicker, the temporary shows and the blocked item restore reach it through lambdas,
// so they see the current state at each call; they have to test for null and should ask again
// instead of keeping the pointer.
InputSuspension* MenuBarItemManager::startedInputSuspension() const { return started() ? &started()->input : nullptr; }

// Defaulted here and not in the header because a unique_ptr needs the complete type to delete its
// object, and the includes above supply the collaborators' types. Members are destroyed in reverse
// order of declaration, so a collaborator declared after the ones it refers to is gone before they
// are.
MenuBarItemManager::~MenuBarItemManager() = default;

}  // namespace vell
