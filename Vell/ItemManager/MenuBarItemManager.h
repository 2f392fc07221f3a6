#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/WorkspaceNotification.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/AXIdentityCatalog.h"
#include "Vell/ItemManager/AutomaticMove.h"
#include "Vell/ItemManager/Cache/CacheOptions.h"
#include "Vell/ItemManager/Cache/CachePassStages.h"
#include "Vell/ItemManager/Cache/ItemCache.h"
#include "Vell/ItemManager/Cache/MoveResult.h"
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemActivation.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/ItemManager/ItemMoveActivity.h"
#include "Vell/ItemManager/ItemSettling.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/LayoutBarArrangedView.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"
#include "Vell/ItemManager/Layout/LayoutResetError.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"
#include "Vell/ItemManager/Layout/PendingReturnDestinations.h"
#include "Vell/ItemManager/Layout/ProfileApplyGeometry.h"
#include "Vell/ItemManager/Layout/ProfileApplySnapshot.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/ItemManager/MoveDestination.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/ItemManager/NotchOverflow/NotchOverflowBudget.h"
#include "Vell/ItemManager/ObservedProperty.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShowResult.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Items/ProcessGeneration.h"

#include <cstdint>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vell {

class ActiveProfileLayout;
class BlockedItemRestore;
class CachePass;
class CachePipeline;
class ControlItemDiscovery;
class ControlItemMaintenance;
class LayoutBatches;
class LayoutReset;
class NewItemsPlacer;
class NewLeftmostItemRelocator;
class NotchOverflowRebalancer;
class PendingRelocator;
class ProfileResort;
class SavedLayoutApplier;
class SectionOrderKeeper;
class TemporaryShows;
class AdvancedSettings;
class AppNavigationState;
struct ApplyRunState;
struct CacheAttempt;
struct CacheContext;
class CachePassMemory;
class ControlItem;
class EventError;
class EventSystem;
class GeneralSettings;
class ItemClicker;
struct CachePassState;
class ItemImageUpdates;
class MenuBarItemFailureLedger;
struct MenuBarItemGroupSet;
class MenuBarItemReader;
class MenuBarItemSpacingManager;
class MenuOpenCheck;
class MoveFailureReporter;
class Platform;
struct MoveFailureDiagnosticReport;
struct ControlItemPair;
struct MoveDestination;
struct ParkedHiddenDividerEvidence;
class SectionControlItems;
class SimpleSemaphore;
class SpacerWindows;
struct Screen;
struct RunningApplication;
struct SavedLayoutApplyRequest;
namespace ProfileLayoutClassification {
struct Sections;
}
struct SourcePIDSeed;
struct WindowInfo;
class StaleIdentifierLedger;
class UserNotifications;
class Workspace;
template <class T>
class Observable;

// The item manager: one for the life of the process, owned by the application state. It is the facade of the
// operations other code calls on the menu-bar items, and owns the collaborators that do them, each with its state
// its own (the move engine, the clicker, the control items' discovery and upkeep, the cache pipeline and pass, the
// layout store and the layout's collaborators, the notch overflow, temporary show, the menu-open check and the
// failure reporter), made once, in the order of their declarations below, and never replaced. It keeps, as observed
// properties, the observable item cache and the state several of them still share: a store tells the observers
// only when the value changed (by equality; for task and subscription handles, unless both hold nothing; always
// for the few whose types have no useful equality), a change in place always tells them. It is the item cache the
// menu bar and the image cache read, opens the items the menu bar asks for, and tells the image cache whether
// items are moving. Main thread only.
class MenuBarItemManager : public ItemCacheSource,
                           public ItemActivation,
                           public ItemMoveActivity,
                           public ItemSettling,
                           public CachePassStages {
public:
    // Why a settling period runs: the set-up's own ("cold"), one ahead of a change that may relaunch some
    // applications ("preflight"), or one that waits for the items of named applications ("expectedSet").
    enum class SettlingKind { cold, preflight, expectedSet };
    using EventError = vell::EventError;
    using MoveDestination = vell::MoveDestination;
    using MoveOptions = vell::MoveOptions;
    using TemporarilyShownItemContext = vell::TemporarilyShownItemContext;
    using TemporaryShowResult = vell::TemporaryShowResult;

    // What the manager works with from its making on, all of which outlive it: the platform it works on, the
    // reader it reads the menu bar through, the settings that steer it, the item spacing, the defaults it keeps its
    // values in and its log. Until the start it reads none of the settings or the spacing.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        AdvancedSettings& advanced;
        const GeneralSettings& general;
        const MenuBarItemSpacingManager& spacing;
        UserDefaults& defaults = Defaults::store();
        DiagLog log = DiagLog("MenuBarItemManager");
    };

    explicit MenuBarItemManager(Dependencies dependencies);
    virtual ~MenuBarItemManager();
    MenuBarItemManager(const MenuBarItemManager&) = delete;
    MenuBarItemManager& operator=(const MenuBarItemManager&) = delete;

    // What the manager works with once started, made after the manager: the sections' control items, the active
    // profile, the spacers' windows (none without spacers), the items' pictures, the person's input it suspends
    // around its own events, the user notifications, whether the person drags a menu-bar item, where the person is
    // in the application's windows, and the item groups. While the manager is started they outlive it.
    struct Collaborators {
        SectionControlItems& sections;
        ActiveProfileLayout& profiles;
        const SpacerWindows* spacers = nullptr;
        ItemImageUpdates& images;
        InputSuspension& input;
        UserNotifications& notifications;
        const Observable<bool>& isDraggingMenuBarItem;
        const AppNavigationState& navigation;
        const Observable<MenuBarItemGroupSet>& itemGroups;
    };

    // Set-up (MenuBarItemManager+Setup.cpp), once, from the application's set-up task: keeps what it works with,
    // loads the stored layout, installs the observers and the cache tick, starts the first reading of the menu bar
    // in `initialCacheTask` (fast passes without source processes every 0.1 s, at most ten, then one full pass)
    // and the set-up's settling period, and returns before any pass has run. Until then the manager acts as one
    // without the application: what needs its collaborators does nothing, or fails as the caller is told.
    void start(const Collaborators& collaborators);

    // The waiters for the end of a cache pass (see CachePipeline).
    std::int64_t addBackgroundCacheWaiter(Continuation<void> continuation);
    void resumeBackgroundCacheWaiter(std::int64_t token);
    void startBackgroundCacheWait(Continuation<void> continuation);
    // The cache pipeline, for what the passes' bookkeeping alone is asked.
    CachePipeline& cachePipeline() const { return *cache_; }
    // The cache pass, for what the passes and their stages alone are asked.
    CachePass& cachePass() const { return *cachePass_; }

    // What the manager reads the live items with.
    MenuBarItemReader& reader() const { return reader_; }

    // The item cache as the menu bar and the image cache read it, and the moves as the image cache sees them.
    const ItemCache& currentItemCache() const override { return itemCache.get(); }
    Subscription observeItemCache(std::function<void()> observer) const override {
        return itemCache.observe(std::move(observer));
    }
    bool hasItemsEjectedPastNotch() const override { return !notchOverflowEjectedUIDs.get().empty(); }
    bool isLayoutResetUnderWay() const override { return isResettingLayout.get(); }

    // Items triggers decide (MenuBarItemManager+Triggers.cpp).
    //
    // What a move for a trigger came to.
    enum class TriggerMoveResult { moved, alreadyInSection, unavailable, deferred, failed };
    // The members of `identifiers` that stand for `identifier`: itself when a member; else the one member of its
    // base form (`baseIdentifiers`, a non-negative instance suffix cut) while exactly one member has that base and,
    // unless `itemIdentifiers` is empty, exactly one current item has it; else none.
    static std::set<std::string> triggerMatches(const std::string& identifier, const std::set<std::string>& identifiers,
                                                const std::unordered_set<std::string>& baseIdentifiers,
                                                const std::set<std::string>& itemIdentifiers);
    // `order` without the identifiers that match a `controlled` one, every key kept; unchanged when nothing is
    // controlled.
    static SectionOrder savedOrderRespectingTriggers(const SectionOrder& order, const std::set<std::string>& controlled,
                                                     const std::unordered_set<std::string>& baseIdentifiers,
                                                     const std::set<std::string>& itemIdentifiers);
    // Takes the identifiers the triggers control now. Those they let go keep a restoration shield while the saved
    // order places them, until a trigger takes them again; any release schedules a full cache pass 6 s later,
    // replacing the one pending. An unchanged set does nothing.
    void updateTriggerControlledItems(const std::set<std::string>& identifiers);
    // The identifiers that match a controlled or shielded one, given the items the caller works with.
    std::set<std::string> identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                         std::span<const MenuBarItem> items) const;
    // Moves the item with exactly this identifier, found in a fresh reading, into `section` (always-hidden falls
    // back to hidden without its divider or with its section off) through the move entry, with `options`; the
    // person's input pause is skipped when `requiredInputPause` is zero. Stands aside while a bulk layout
    // operation runs. Never throws.
    Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section, MoveOptions options);

    // Section-order helpers (MenuBarItemManager+SectionOrderHelpers.cpp).
    //
    // Whether an item takes part in the saved order of its section: not while a trigger controls it (by
    // identifier, or as the one managed item of a base form exactly one trigger identifier shares); always the
    // visible control item; never a Control Center module title or "BentoBox" outside Control Center, nor a
    // control item; any other item once its source process is known. The caller computes the three sets once
    // per build of the order.
    static bool isSectionOrderCandidate(const MenuBarItem& item, const std::set<std::string>& triggerIdentifiers,
                                        const std::unordered_set<std::string>& baseIdentifiers,
                                        const std::set<std::string>& itemIdentifiers);
    // A Control Center module title, or one beginning with "BentoBox", under another owner than Control Center: a
    // system item that no layout arranges.
    static bool isSystemItemOutsideControlCenter(const MenuBarItemTag& tag);
    // The same test with the sets of the managed items in the item cache and the trigger sets, made anew.
    bool isSortCandidate(const MenuBarItem& item) const;
    // The names the running Control Center processes are shown under.
    std::set<std::string> controlCenterDisplayNames() const;

    // The pending-relocation value of an item waiting for its application to relaunch.
    static constexpr std::string_view waitForRelaunchPrefix = WaitForRelaunchMarker::prefix;
    static std::string makeWaitForRelaunchMarker(WindowID windowID, MenuBarSectionName section, WallInstant date) {
        return WaitForRelaunchMarker::make(windowID, section, date);
    }

    // New-items placement, kept by the new-items placer.
    MenuBarSectionName newItemsSection() const;
    std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                      const std::vector<std::string>& items) const;
    MoveDestination newItemsDestination(const ControlItemPair& controlItems,
                                        const std::vector<MenuBarItem>& items) const;
    void updateNewItemsPlacement(MenuBarSectionName section, const std::vector<LayoutBarArrangedView>& arrangedViews);
    void applyProfileNewItemsPlacement(const NewItemsPlacement& placement);
    void setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled);

    // Layout batches (Layout/LayoutBatches.h): what other code asks of them.
    //
    // How a bulk layout change ended: `unenactedMoveCount` planned moves left undone, counted as completed or
    // not. Moves left undone mark the arrangement as half done and lengthen the circuit breaker's streak.
    void recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed);
    // Whether the circuit breaker lets an automatic layout operation go ahead; when not, one line under
    // `context`, at DEBUG or WARNING.
    bool areAutomaticMovesAllowed(std::string_view context, bool logAtDebug);
    // "key=…" parts for the union of both orders' keys, sorted, joined by ", "
    // (Layout/MenuBarItemManager+SectionOrderChange.cpp).
    static std::string describeSectionOrderChange(const SectionOrder& previous, const SectionOrder& current);
    static std::string describeSectionOrderChange(const std::string& section, const SectionOrder& previous,
                                                  const SectionOrder& current);

    // The leases of the automatic layout batches (see LayoutBatches).
    std::optional<LayoutBatchLease> acquireLayoutBatchLease(LayoutBatchKind kind);
    bool isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const;
    void releaseLayoutBatchLease(const LayoutBatchLease& lease);
    // The layout batches, for what they alone are asked.
    LayoutBatches& layoutBatches() const { return *layoutBatches_; }

    // The relocation stages of a cache pass. Each makes at most one automatic move per call (pending relocation
    // one per entry) and answers false when no move got past its begin check, true when a move completed, none
    // when a begun move failed or was superseded, so that the bar is uncertain.
    //
    // New leftmost items (see NewLeftmostItemRelocator).
    Task<std::optional<bool>> relocateNewLeftmostItems(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                       std::vector<WindowID> previousWindowIDs,
                                                       std::set<WindowID> recentWindowIDs,
                                                       std::function<bool()> moveGate);
    // Pending items, run by the pending relocator.
    Task<std::optional<bool>> relocatePendingItems(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                   std::function<bool()> movePreflight);

    // Hidden control item repair, by the control items' upkeep.
    bool repairCollapsedHiddenControlItem(bool isHiddenSectionInOrder, const ControlItemPair& controlItems,
                                          std::int64_t managedItemCount);
    bool repairParkedHiddenControlItem(const ParkedHiddenDividerEvidence& evidence, const ControlItemPair& controlItems,
                                       const std::vector<Rect>& displayBounds, std::int64_t managedItemCount);
    void resetParkedHiddenDividerMismatch();

    // Observers and cache triggers (MenuBarItemManager+Observers.cpp): application launches, terminations and
    // activations, the 3-second cache tick and the item groups' order.
    void installObservers(const Collaborators& started);

    // Cache passes (Cache/CachePass.h).
    //
    // Reads the menu-bar items once, runs the pass's stages over the reading in their fixed order and publishes
    // the cache, then saves the section order unless told not to. Skips itself within 1 s of a move (unless told
    // not to), while the person drags an item and while another pass holds the cache gate; a skipped pass
    // touches nothing, not even its waiter or attempt. Once it holds the gate, every way it ends resumes the
    // waiter of `waiterToken` (unless a follow-up pass took it over), settles `attempt` and releases the gate.
    // Ends without publishing when an item moved meanwhile, when its task is cancelled (looked at after the
    // reading and after the divider discovery), when the reading is not to be trusted over the cache it has, and
    // while the dividers cannot be found. Never throws.
    Task<void> cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs = std::nullopt,
                                    CacheOptions options = {}, std::optional<std::int64_t> waiterToken = std::nullopt,
                                    std::shared_ptr<CacheAttempt> attempt = nullptr);
    // Cache refresh (Cache/CachePass+Refresh.cpp).
    //
    // A full pass when the item windows of the active Space differ from the last pass's, unless the reading is
    // empty against a non-empty cache or the divider lookup is backing off; with the same windows, one when an
    // item cached without its source process can now be resolved.
    Task<void> cacheItemsIfNeeded();
    // For the layout editor after a drop: passes that move nothing, every 0.3 s until one completes a cycle (true)
    // or `timeout` passes (false, with an ERROR line); false when cancelled.
    Task<bool> refreshLayoutEditorCache(Duration timeout, bool forcePersistSavedOrder);
    // Whether the last move lies at most `duration` back.
    bool hasRecentMoveOperation(Duration duration) const override;
    // Whether the last `steps` differences of neighbouring values all rise or all fall.
    static bool hasMonotonicTrend(const std::vector<double>& values, std::int64_t steps);

    // The snapshot check of a pass for an operation that acts later (see CachePass::snapshotPreflight).
    std::function<bool()> snapshotPreflight(std::string label, std::optional<ContinuousInstant> baseline) const;

    // Stable identities across readings (MenuBarItemManager+SourcePIDBaselines.cpp).
    //
    // The reading, with each item that has no source process given the tag and source process of the cached item
    // of its window, when that one has a source process, the same owner and the same window title.
    static std::vector<MenuBarItem> reusingCachedIdentities(std::vector<MenuBarItem> items,
                                                            std::span<const MenuBarItem> cached);
    // Gives each item whose source process is missing, or differs from its window's baseline, the baseline's
    // process while that seed still holds; the seeds that filled a missing one join the pass's applied seeds.
    void restoreSourcePIDBaselines(CachePassState& pass) override;
    // After a publication: keeps the applied seeds that still hold, records fresh seeds from the pass's items as
    // baselines, and writes the stored seeds when they changed.
    void refreshSourcePIDSeeds(const CachePassState& pass) override;
    // By window; a later seed of a window replaces an earlier one.
    static std::unordered_map<WindowID, SourcePIDSeed> seedsByWindowID(std::span<const SourcePIDSeed> seeds);
    // Control Center's numbered slots ("Item-" and digits), in order.
    static std::vector<MenuBarItem> controlCenterGenericItems(std::span<const MenuBarItem> items);
    // Whether an item of that namespace text is already known.
    bool knownIdentifiersContainNamespace(std::string_view namespaceText) const;

    // Degraded identities (MenuBarItemManager+DegradedIdentities.cpp): items whose window names only their host,
    // matched by frame to what the hosts' accessibility trees tell of them.
    //
    // A numbered Control Center slot, or a window title of more than two non-empty dot-separated parts.
    static bool isDegradedItem(const MenuBarItem& item);
    // Replaces `degradedItemAXIdentities` with the identities of the degraded items among `items`.
    void enrichDegradedItemIdentities(std::span<const MenuBarItem> items);
    // Every running application with each of the bundle identifiers, in their order.
    static std::vector<RunningApplication> runningHostApplications(Workspace& workspace,
                                                                   std::span<const std::string_view> bundleIdentifiers);

    // Control-item lookup and recovery (MenuBarItemManager+ControlItemLookup.cpp).
    //
    // Replaces the status items of the hidden then the always-hidden divider, their stored positions kept.
    void rebuildControlItems();
    // Replaces the always-hidden divider's status item; whether that divider existed.
    bool recreateAlwaysHiddenControlItem();

    // Follow-up passes (see CachePass): a pass with source processes 100 ms from now, after the control items were
    // rebuilt; and after a stage's move, whether `pass` ends, handing its waiter to an authoritative recache.
    void scheduleRecoveryCachePass();
    bool handsOverToAuthoritativeRecache(CachePassState& pass, MoveResult moveResult, std::string_view message);

    // The relaunched-item check of the relocation stages (MenuBarItemManager+RelaunchedProfileItems.cpp).
    //
    // The section an item lies wholly in, by the dividers' frames; none for an item that straddles a divider.
    static std::optional<MenuBarSectionName> sectionKey(const MenuBarItem& item, double hiddenMinX, double hiddenMaxX,
                                                        const std::optional<Rect>& alwaysHiddenBounds);
    // With an active profile layout and a previous authoritative pass: the sorted items of the profile that came
    // back under a fresh window outside the section the profile gives them are no longer sorted, so that the
    // profile re-sort after the publication takes them up again.
    void markRelaunchedProfileItemsUnsorted(const CachePassState& pass) override;

    // Late steps after a publication (MenuBarItemManager+ProfileResortArrivals.cpp).
    //
    // Unless a re-sort is pending or a profile layout is being applied, schedules a profile re-sort for the items
    // of the active profile in the reading that are not sorted yet.
    void detectProfileResortArrivals(std::span<const MenuBarItem> items) override;

    // Saved-layout apply (see SavedLayoutApplier) and notch overflow (NotchOverflow/).
    Task<bool> applySavedLayout(SavedLayoutApplyRequest request) override;
    bool savedLayoutDiverges(std::span<const MenuBarItem> items, const ControlItemPair& controlItems) const;
    // The notch-overflow rebalance (NotchOverflow/NotchOverflowRebalancer.h) over the pass's reading.
    Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                            std::function<bool()> isStillCurrent) override;
    // The room right of the notch on `screen` (NotchOverflow/NotchOverflowBudget.h).
    static NotchOverflowBudget measureNotchOverflowBudget(std::span<const MenuBarItem> items, const Screen& screen,
                                                          int spacingOffset, const Rect& notch) {
        return NotchOverflowBudget::measure(items, screen, spacingOffset, notch);
    }
    const NotchOverflowRebalancer& notchOverflow() const { return *notchOverflow_; }

    // Profile re-sorts (Layout/ProfileResort.h, Layout/MenuBarItemManager+ProfileResortArrivals.cpp).
    //
    // The identifiers of the present items with a known source process that the active profile places and that
    // were not present when its layout was last applied. The application's own spacers count; other spacers and
    // the control items do not, nor Control Center's module titles (and "BentoBox…") outside Control Center.
    static std::set<std::string> profileResortArrivals(std::span<const MenuBarItem> items,
                                                       const std::set<std::string>& activeIdentifiers,
                                                       const std::set<std::string>& sortedIdentifiers);
    // A re-sort of the active profile (see ProfileResort::schedule).
    void scheduleProfileResort();
    // The profile re-sort, for what it alone is asked.
    ProfileResort& profileResort() const { return *profileResort_; }

    // The armed profile state (MenuBarItemManager+ProfileApplyState.cpp). Each operation that takes a source does
    // nothing for `savedOrder`.
    //
    // Takes over the spec's pinned identifiers, section order (in memory only), layout and items under a new
    // token, keeping what was in force as the snapshot of that token.
    void armProfileApplyState(ApplySource source, const ProfileLayoutSpec& spec);
    // Puts the snapshot back, but only for the apply that still owns it: `token` is the current one and the
    // snapshot's.
    void rollbackAbortedProfileApply(std::int64_t token);
    // Replaces the cached layout and items of the active profile after it was edited; nothing else, no apply.
    void rearmActiveProfileLayout(const ProfileLayoutSpec& spec);
    // Writes the pinned identifiers, and the section order unless the last batch left planned moves unenacted;
    // writing the order commits the apply, which can then no longer be rolled back.
    void commitProfileSectionOrder(ApplySource source);
    // The non-control items as the apply last saw them become the profile's sorted items.
    void recordProfileSortedItems(ApplySource source, std::span<const MenuBarItem> items);
    // Ends an apply without committing, or committing first.
    void finishProfileApply(ApplySource source, std::span<const MenuBarItem> items);
    void commitAndFinishProfileApply(ApplySource source, std::span<const MenuBarItem> items);
    // Drops the active profile's layout state after the profile was deleted, stopping a re-sort in flight at its
    // next check; the snapshot, the pinned identifiers and the saved order stay.
    void cancelProfileLayoutApply();
    void endRestoringItemOrder();
    void clearBulkApplyInProgress();

    // Saved section order, kept by the section-order keeper.
    SectionOrder buildSectionOrder(const ItemCache& cache);
    void saveSectionOrder();
    SectionOrder applyingGroupContiguity(const SectionOrder& order) const;
    Task<void> applyGroupOrderToLiveSections();
    std::optional<std::vector<std::string>> sortSection(MenuBarSectionName section);

    // Profile layout apply (Layout/MenuBarItemManager+ProfileApply.cpp): rearranges the items of the three
    // sections to `layout` and returns when it has ended; never throws. An automatic apply honours the
    // automatic-arrangement setting, the circuit breaker and the bulk-apply idle gate first; unless told to skip
    // it, the apply waits for the settling period to end; `enforcesConcealedSectionOrder` makes the order inside
    // the concealed sections exact; the apply goes on only while `isStillCurrent` (when given) answers true. A
    // profile source arms the profile state after that check.
    virtual Task<void> applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                          bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                          std::function<bool()> isStillCurrent);

    // A run's batch of moves (Layout/MenuBarItemManager+ProfileApplyBatch.cpp).
    //
    // Whether the next move may start: not once another move ran since the batch's own last one; before its first,
    // not once the caller no longer wants the run; for an automatic run, not while the person uses the keyboard's
    // modifiers or the mouse (then it notes that input resumed).
    bool shouldContinueAutomaticBatch(ApplyRunState& run);
    // After each move of the batch: its time stamp is the batch's own.
    void markBatchMoveFinished(ApplyRunState& run);
    // The end of a batch the check above stopped: rolled back when input resumed, else left as the person made it.
    void handleBatchInterruption(ApplyRunState& run);
    // Gives up the rest of the run, counting the move not made as unenacted.
    void abandonRemainingApply(ApplyRunState& run, std::optional<std::string_view> reason);
    // Once per run: the pointer back where the batch found it unless the person moved it meanwhile, and the cursor
    // shown again.
    void restorePointerAfterBatch(ApplyRunState& run);
    // Reports a failed move of an automatic run as the saved layout's or the active profile's.
    void scheduleAutomaticMoveFailureReport(const ApplyRunState& run, std::exception_ptr error, MenuBarItem item,
                                            std::optional<MoveDestination> destination,
                                            std::optional<MenuBarSectionName> section);

    // After an apply, however it ended (Layout/MenuBarItemManager+PostApplyRefresh.cpp): 0.3 s later a full pass
    // that only looks, then the images of the three sections made anew.
    void schedulePostApplyRefresh();
    // Unless the person is dragging an item, tells the parked-divider repair that the apply named `reason` refused
    // to run with the hidden control item where it was last seen.
    void checkParkedHiddenControlItem(std::string reason, const MenuBarItem& hiddenControlItem,
                                      std::span<const MenuBarItem> items);

    // Which items a layout moves, and where the control items are (Layout/MenuBarItemManager+ProfileLayoutParticipants.cpp).
    //
    // A hideable, movable item other than a Control Center numbered slot, or the application's own icon.
    static bool isProfileLayoutParticipant(const MenuBarItem& item);
    // A participant, none of `excluding`, whose window the map gives exactly `section`.
    static bool isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                           std::span<const std::string> excluding,
                                           const std::map<WindowID, MenuBarSectionName>& sectionsByWindow);
    // A participant whose left edge, at mid height, lies on one of the screens.
    static bool isProfileLayoutParticipantOnScreen(const MenuBarItem& item, std::span<const Rect> screenFrames);
    // A participant the context puts in `section`.
    static bool isProfileLayoutParticipant(const MenuBarItem& item, MenuBarSectionName section,
                                           const CacheContext& context);
    // The first visible control item among `items` and the pair's dividers.
    static ProfileApplyGeometry profileApplyGeometry(std::span<const MenuBarItem> items,
                                                     const ControlItemPair& controlItems);
    // Each item's namespace ":" title, without its instance index, in order.
    static std::vector<std::string> baseIdentifiers(std::span<const MenuBarItem> items);
    // A window number as a window identifier; none outside the identifiers' range.
    static std::optional<WindowID> windowIdentifier(std::int64_t windowNumber);

    // Moves (Moves/MoveEngine.h): the move engine does them; these are the operations other code calls.
    //
    // Moves the item beside the destination's item on `displayID` (else the display with the active menu bar), as
    // one move transaction (see MoveEngine::move).
    virtual Task<void> move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                            bool skipInputPause, MoveOptions options);
    // Moves a blocked item (x = -1) right of the hidden divider; whether that succeeded. Never throws.
    Task<bool> rescueBlockedItem(MenuBarItem item);
    using InputPauseWaitResult = MoveEngine::InputPauseWaitResult;
    static bool isUserInputIdle(EventSystem& events, Duration threshold) {
        return MoveEngine::isUserInputIdle(events, threshold);
    }
    // The move engine, for what moves alone are asked.
    MoveEngine& moves() const { return *moves_; }
    // Before the application quits: the blocked items moved right of the hidden divider (Layout/BlockedItemRestore.h);
    // how many were not restored. Never throws.
    Task<int> restoreBlockedItems(std::optional<Duration> allowance = std::nullopt);
    // The application has begun to quit: from now on no reading of the bar becomes the saved order, as the items
    // come back into view while it ends and the next launch would take that for the person's arrangement.
    void beginTermination() { isTerminating.set(true); }
    // Layout reset (Layout/LayoutReset.h): every item that can be hidden into `target`'s section, the remembered
    // layout forgotten; how many items of the second pass failed to move. Throws `LayoutResetError`.
    Task<int> resetLayout(LayoutResetTarget target);
    // The layout reset, for what its passes alone are asked.
    LayoutReset& layoutReset() { return *layoutReset_; }
    // Current item bounds (MenuBarItemManager+CurrentBounds.cpp): the frame of the item's window, else the bounds
    // of the item found again in a fresh reading of the menu bar; throws `missingItemBounds` with the item.
    Task<Rect> currentBounds(MenuBarItem item);

    // Clicks and item activation (MenuBarItemManager+ItemActivation.cpp).
    //
    // Clicks the item with mouse button `button` (see ItemClicker::click).
    Task<ClickReactionVerifier::Reaction> click(MenuBarItem item, std::uint32_t button, bool skipInputPause = false,
                                                int maxAttempts = 3);
    //
    // Opens the item's menu whatever state it is in: an item on no display is shown for a while by temporary show
    // (which clicks it there, on `displayID`), an Electron application's item is pressed through accessibility,
    // and everything else gets a left click of 3 attempts, whose failure is logged. Never throws.
    Task<void> activateItem(MenuBarItem item, std::optional<DisplayID> displayID = std::nullopt) override;
    // The accessibility press of an Electron application's item (see ItemClicker).
    static bool isElectronAppItem(Workspace& workspace, const MenuBarItem& item);
    static bool pressItemViaAccessibility(const MenuBarItem& item, const Bridging& bridging);
    // Temporary show (TemporaryShow/): brings a hidden item into the visible section for a while and clicks it
    // there; see TemporaryShows::temporarilyShow. Never throws.
    Task<TemporaryShowResult> temporarilyShow(MenuBarItem item, std::uint32_t button,
                                              std::optional<DisplayID> displayID, bool clickPromptly);
    // Moves the temporarily shown items back once their interfaces are no longer in use; `force` moves them
    // at once.
    Task<void> rehideTemporarilyShownItems(bool force, bool isCalledFromTemporarilyShow);
    // Forgets every temporary show of the tag, and the item's pending return when a relocation was pending.
    void removeTemporarilyShownItem(const MenuBarItemTag& tag);
    // Temporary show, for what it alone is asked.
    TemporaryShows& temporaryShows() const { return *temporaryShows_; }

    // Automatic move-failure reporting (MoveFailureReporter): a report of a failed automatic move, asked for by the
    // feature `requester` names, and the failure presented unless one was presented lately. Never throws.
    Task<void> reportAutomaticMoveFailure(MenuBarItem item, std::optional<MoveDestination> destination,
                                          std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                                          std::string requester);
    // The same for a caller that must not wait.
    void reportAutomaticMoveFailureDetached(MenuBarItem item, std::optional<MoveDestination> destination,
                                            std::optional<MenuBarSectionName> expectedSection,
                                            std::exception_ptr error, std::string requester);

    // Whether a menu of a menu-bar item is open, asked before every automatic change of the bar (MenuOpenCheck).
    Task<bool> isAnyItemMenuOpen() override;
    MenuOpenCheck& menuOpenCheck() const { return *menuOpenCheck_; }

    // Control-item order and own-icon relocation, by the control items' upkeep.
    Task<std::optional<bool>> enforceControlItemOrder(ControlItemPair pair, std::function<bool()> gate = nullptr);
    Task<std::optional<bool>> relocateVellIcon(MenuBarItem icon, MenuBarItem hiddenControlItem,
                                               std::function<bool()> gate = nullptr);
    Task<void> relocateVellIconIfNeeded(MenuBarItem hiddenControlItem, std::vector<MenuBarItem> items);

    // Starts a settling period that ends at the latest `maxDuration` from now (a restart may extend a running
    // period, never shorten it), waiting for the items of `expectedBundleIDs` (none for a preflight). A preflight
    // does not replace a running cold or expected-set period. The period polls with full passes 0.5 s apart until
    // every expected application is back, or else the items stay the same for 3 polls, or the deadline passes;
    // then it re-applies the active profile and restores the saved layout (MenuBarItemManager+Settling.cpp).
    void startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                       Duration maxDuration) override;
    // Ends the settling period, unless applications are still expected back or the set-up's period runs.
    void cancelStartupSettling(std::string_view reason) override;
    // Returns once no settling period is in force, awaiting its task round after round; no limit of its own, the
    // period has its deadline.
    Task<void> waitForStartupSettling();

private:
    Platform& platform_;
    MenuBarItemReader& reader_;
    UserDefaults& defaults_;
    AdvancedSettings& advanced_;
    const GeneralSettings& general_;
    const MenuBarItemSpacingManager& spacing_;
    const DiagLog log_;
    // The layout kept across launches, made before the references to its values below.
    const std::unique_ptr<LayoutStore> layout_;
    // The control items as found in each reading, and their upkeep in the bar.
    const std::unique_ptr<ControlItemDiscovery> controlItemDiscovery_;
    const std::unique_ptr<ControlItemMaintenance> controlItemMaintenance_;

public:
    // The layout kept across launches, which loads and saves the values below.
    LayoutStore& layoutStore() { return *layout_; }

    // Item cache.
    ObservedProperty<ItemCache> itemCache{ItemCache{}};

    // Whether the last cache pass missed the dividers (see ControlItemLookupHealth).
    const ObservedProperty<bool>& areControlItemsMissing() const;

    // Control-item health.

    // Cache-pass bookkeeping.
    ObservedProperty<std::map<WindowID, AXIdentityCatalog::AXItemIdentity>, ChangeCheck::always> degradedItemAXIdentities{{}};

    // Owned move-safety objects and failure reports.
    const std::unique_ptr<SimpleSemaphore> eventSemaphore;
    const std::unique_ptr<MenuBarItemFailureLedger> failureLedger;
    const std::unique_ptr<StaleIdentifierLedger> staleIdentifierLedger;

    // Move timing: the last move's events, and the last move the person made by hand.
    ObservedProperty<std::optional<ContinuousInstant>> lastMoveOperationTimestamp{std::nullopt};
    ObservedProperty<std::optional<ContinuousInstant>> lastUserMoveOperationTimestamp{std::nullopt};

    // Observers.
    ObservedProperty<SubscriptionSet, ChangeCheck::identity> cancellables{SubscriptionSet()};
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> navigationStateObservationTask{TaskHandle<void>()};
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> groupOrderObservationTask{TaskHandle<void>()};

    // Cache tick.
    ObservedProperty<Subscription, ChangeCheck::identity> cacheTickCancellable{Subscription()};

    // Saved-layout flags.
    ObservedProperty<std::set<std::string>>& knownItemIdentifiers;
    ObservedProperty<bool> suppressNextNewLeftmostItemRelocation{false};
    ObservedProperty<bool> enforceConcealedSectionOrderOnNextSavedApply{false};

    // Layout reset and order restore.
    ObservedProperty<bool> isResettingLayout{false};
    ObservedProperty<bool> isRestoringItemOrder{false};
    ObservedProperty<std::optional<WallInstant>> isRestoringItemOrderTimestamp{std::nullopt};

    // Start-up settling and the end.
    ObservedProperty<bool> isInStartupSettling{false};
    ObservedProperty<bool> isTerminating{false};
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> startupSettlingTask{TaskHandle<void>()};
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> initialCacheTask{TaskHandle<void>()};
    ObservedProperty<std::optional<ContinuousInstant>> settlingDeadline{std::nullopt};
    ObservedProperty<std::set<std::string>> settlingExpectedBundleIDs{{}};
    ObservedProperty<std::optional<SettlingKind>> settlingKind{std::nullopt};

    // Pinned bundle identifiers.
    ObservedProperty<std::set<std::string>>& pinnedHiddenBundleIDs;
    ObservedProperty<std::set<std::string>>& pinnedAlwaysHiddenBundleIDs;

    // Profile batches.
    ObservedProperty<std::optional<ProfileLayoutSpec>, ChangeCheck::always> activeProfileLayout{std::nullopt};
    ObservedProperty<std::set<std::string>> activeProfileItemIdentifiers{{}};
    ObservedProperty<std::set<std::string>> profileSortedItemIdentifiers{{}};
    ObservedProperty<bool> isApplyingProfileLayout{false};
    ObservedProperty<std::int64_t> profileApplyToken{0};
    ObservedProperty<std::optional<ProfileApplySnapshot>, ChangeCheck::always> priorProfileApplySnapshot{std::nullopt};
    ObservedProperty<bool> isBulkApplyInProgress{false};
    ObservedProperty<std::optional<ContinuousInstant>> pendingDivergenceObservedAt{std::nullopt};

    // Persisted layout, held by the layout store.
    ObservedProperty<std::map<std::string, std::string>>& pendingRelocations;
    ObservedProperty<PendingReturnDestinations>& pendingReturnDestinations;
    ObservedProperty<SectionOrder>& savedSectionOrder;

    // Triggers.
    ObservedProperty<std::set<std::string>> triggerControlledItemIdentifiers{{}};
    ObservedProperty<std::set<std::string>> triggerLayoutRestorationItemIdentifiers{{}};
    ObservedProperty<TaskHandle<void>, ChangeCheck::identity> triggerReleaseRecacheTask{TaskHandle<void>()};
    // The pass after a trigger's release, once 6 s have passed undisturbed and while the manager lives.
    static Task<void> triggerReleaseRecache(std::weak_ptr<const bool> alive, MenuBarItemManager& manager);

    // Notch overflow.
    ObservedProperty<std::set<std::string>> notchOverflowEjectedUIDs{{}};

    // New items, and what the manager works with, reached without owning it and set by the set-up.
    ObservedProperty<NewItemsPlacement>& newItemsPlacement;
    ObservedProperty<std::shared_ptr<const Collaborators>, ChangeCheck::always> collaborators{nullptr};

private:
    // The move engine, made after the state it is handed, and the clicks, which post their events through it.
    const std::unique_ptr<MoveEngine> moves_;
    const std::unique_ptr<ItemClicker> clicker_;
    // The HID event manager the application was set up with; none before the start.
    InputSuspension* startedInputSuspension() const;
    // What the start handed in; none before the start.
    const Collaborators* started() const { return collaborators.get().get(); }
    // The cache passes' gate, waiters and count of cycles, made after the move time stamp it reads.
    const std::unique_ptr<CachePipeline> cache_;
    // The layout batches, made after the move engine whose circuit breaker they tell.
    const std::unique_ptr<LayoutBatches> layoutBatches_;
    const std::unique_ptr<MenuOpenCheck> menuOpenCheck_;
    // Where new items go, made after the state it reads.
    const std::unique_ptr<NewItemsPlacer> newItems_;
    // The profile re-sort, under the layout batches' leases.
    const std::unique_ptr<ProfileResort> profileResort_;
    // The pending relocations' runs.
    const std::unique_ptr<PendingRelocator> pending_;
    // The saved section order's building, grouping and sorting, made after the move engine it asks.
    const std::unique_ptr<SectionOrderKeeper> sectionOrder_;
    // Temporary show, made after the move engine and the state it is handed.
    const std::unique_ptr<TemporaryShows> temporaryShows_;
    const std::unique_ptr<MoveFailureReporter> moveFailureReporter_;
    // The notch-overflow rebalance, made after the state it is handed.
    const std::unique_ptr<NotchOverflowRebalancer> notchOverflow_;
    // The layout reset and the restore of blocked items before quitting, made after the state they are handed.
    const std::unique_ptr<LayoutReset> layoutReset_;
    const std::unique_ptr<BlockedItemRestore> blockedItemRestore_;
    // The new leftmost items' relocation, made after the placer it asks.
    const std::unique_ptr<NewLeftmostItemRelocator> leftmostRelocator_;
    // The saved-layout apply, made after the layout batches it leases from.
    const std::unique_ptr<SavedLayoutApplier> savedLayout_;
    // The cache pass and its stages, made after every collaborator it runs.
    const std::unique_ptr<CachePass> cachePass_;

public:
    // The memory of the last pass that found its dividers (the cache pass's own).
    CachePassMemory* const cachePassMemory;

private:

    // The report reads the control items' windows and the always-hidden setting as the manager sees them.
    friend struct MoveFailureDiagnosticReport;

    void endSettling();
    Task<void> runSettling(std::weak_ptr<const bool> alive, std::string reason, std::set<std::string> expected,
                           ContinuousInstant deadline);
    // The end steps of a settling period that was not cancelled.
    Task<void> finishSettling(const std::string& reason);
    // Whether the pass's task was cancelled; when it was, `message` at DEBUG.
    bool isCachePassCancelled(std::string_view message) const;
    // Adds the resolved items whose windows the last pass that found its dividers stood for to the known items.
    void markPreviouslyCachedItemsKnown(const CachePassState& pass) override;
    // The dividers among the items and what follows from finding them or not; false when the pass ends.
    bool findControlItems(CachePassState& pass) override;
    void recordControlItemsFound(const CachePassState& pass);
    bool handleMissingControlItems(CachePassState& pass);
    // Whether a miss counts toward a rebuild: not while the layout editor refreshes, nor within 20 s of Control
    // Center's launch; a miss that does not count is logged here.
    bool countsControlItemMiss(const CachePassState& pass) const;
    void checkAlwaysHiddenDivider(const CachePassState& pass);
    void refreshDegradedItemIdentities(std::span<const MenuBarItem> items);
    void rebuildControlItem(MenuBarSectionName name);
    // Control-item discovery, by the control items' discovery.
    std::optional<ControlItemPair> controlItemPair(std::vector<MenuBarItem>& items) const;
    std::optional<ControlItemPair> controlItemPair(std::vector<MenuBarItem>& items, std::optional<WindowID> hiddenWindowID,
                                                   std::optional<WindowID> alwaysHiddenWindowID) const;
    ControlItem* sectionControlItem(MenuBarSectionName name) const;
    // Whether the person drags a menu-bar item; never before the start.
    bool isDraggingMenuBarItem() const;
    std::optional<WindowID> controlItemWindowNumber(MenuBarSectionName name) const;
    std::optional<WindowID> controlItemWindowID(MenuBarSectionName name) const;
    std::set<WindowID> pruneOwnWindows(std::vector<MenuBarItem>& items) const;
    // Starts a full pass, with source processes, that runs while the manager lives; nothing waits for it.
    void startFullPass(CacheOptions options = {.resolveSourcePID = true});
    using AutomaticMove = vell::AutomaticMove;
    Task<std::optional<bool>> moveAutomatically(AutomaticMove request);
    // A fresh reading of the active Space's items on every display, with their source processes.
    Task<std::vector<MenuBarItem>> readActiveSpaceItems();
    // The pass's divider order stage; true when its move reached the move gate and the pass ends, handing its
    // waiter to an authoritative recache (MenuBarItemManager+ControlItemOrder.cpp).
    Task<bool> didMoveControlItems(CachePassState& pass) override;
    // The first reading of the menu bar, in `initialCacheTask`; nothing once the manager is gone.
    Task<void> runInitialReading(std::weak_ptr<const bool> alive);
    void logInitialCacheComplete() const;
    void handleApplicationLaunch(const WorkspaceNotification& notification);
    void handleApplicationTermination(const WorkspaceNotification& notification);
    void handleApplicationActivation();
    void handleCacheTick();
    bool isAlwaysHiddenSectionEnabled() const;
    // The stages of a profile layout apply before its planning (Layout/MenuBarItemManager+ProfileApply.cpp): the
    // gates before arming, which change nothing when they stop the run; the stops before discovery, which record
    // the control items' windows when they let it go on; the discovery and the menu check. A run that stops ends
    // with its finishing operation and the restoring flag cleared.
    Task<bool> passesProfileApplyGates(const ApplyRunState& run);
    bool stopsBeforeProfileApplyDiscovery(ApplyRunState& run);
    Task<bool> discoverProfileApplyItems(ApplyRunState& run);
    // A run whose caller no longer wants it ends at `stage` and leaves a cache pass 0.3 s later to read the bar.
    bool endsSupersededProfileApply(ApplyRunState& run, std::string_view stage);

    // The phases of a profile layout apply after discovery (Layout/MenuBarItemManager+ProfileLayout*.cpp). A phase
    // answers the stage the run goes on with, later stages only; a phase that ends the run has ended it fully: its
    // finishing, the bulk-apply flag, the pointer and the restoring flag.
    enum class ProfileLayoutStage { ended, hiddenDivider, alwaysHiddenDivider, perItemFallback, sectionMoves };
    enum class DividerMoveOutcome { ended, handOver, reclassify };
    enum class FallbackOutcome { finished, cancelled, ended };
    enum class PlannedMoveOutcome { next, complete, ended };
    Task<void> runProfileLayoutPhases(ApplyRunState& run);
    // A fresh reading of the bar without the window server's clones.
    Task<std::vector<MenuBarItem>> readProfileLayoutItems();
    std::optional<ControlItemPair> profileLayoutControlItems(const ApplyRunState& run,
                                                             std::vector<MenuBarItem> items) const;
    ProfileLayoutClassification::Sections currentProfileLayoutSections(std::span<const MenuBarItem> items,
                                                                       const ControlItemPair& pair) const;
    // Planning (+ProfileLayoutPlanning.cpp): the live layout and the order to reach, the items the layout does not
    // name, the notch, the last stops, the batch start, the classification and the first phase.
    Task<ProfileLayoutStage> planProfileLayout(ApplyRunState& run);
    // Fills the dividers' identifiers, the live and desired orders and sets; answers the visible control item's
    // identifier.
    std::optional<std::string> readLiveProfileLayout(ApplyRunState& run, const ControlItemPair& pair);
    void placeUnestablishedItems(ApplyRunState& run, const std::optional<std::string>& visibleControlIdentifier);
    void planNotchOverflowForProfileLayout(ApplyRunState& run,
                                           const std::optional<std::string>& visibleControlIdentifier);
    bool stopsForZeroWidthHiddenSection(ApplyRunState& run, const ControlItemPair& pair);
    Task<bool> stopsForDividersOutOfOrder(ApplyRunState& run, const ControlItemPair& pair);
    void beginProfileLayoutBatch(ApplyRunState& run);
    void classifyProfileLayout(ApplyRunState& run, const ControlItemPair& pair);
    Task<ProfileLayoutStage> chooseFirstProfileLayoutPhase(ApplyRunState& run, const MenuBarItem& hiddenControlItem);
    // The always-hidden divider's phase when items would change between the concealed sections and that divider
    // exists, after a fresh reading; else the section moves.
    Task<ProfileLayoutStage> handOverToAlwaysHiddenDivider(ApplyRunState& run);
    // The dividers' phases (+ProfileLayoutDividers.cpp).
    Task<ProfileLayoutStage> runHiddenDividerPhase(ApplyRunState& run);
    Task<DividerMoveOutcome> moveHiddenDividerToBoundary(ApplyRunState& run, MenuBarItem hiddenControlItem,
                                                         std::vector<Rect> displays);
    Task<DividerMoveOutcome> moveBoundaryOffenders(ApplyRunState& run, MenuBarItem hiddenControlItem,
                                                   std::vector<Rect> displays);
    Task<ProfileLayoutStage> reclassifyAfterHiddenDivider(ApplyRunState& run);
    Task<ProfileLayoutStage> runAlwaysHiddenDividerPhase(ApplyRunState& run);
    ProfileLayoutStage reclassifyAfterAlwaysHiddenDivider(ApplyRunState& run);
    // Single items across the always-hidden divider, and the planned moves of every section
    // (+ProfileLayoutSectionMoves.cpp).
    Task<ProfileLayoutStage> runPerItemFallback(ApplyRunState& run);
    Task<FallbackOutcome> moveAcrossAlwaysHiddenDivider(ApplyRunState& run, std::vector<std::string> targets,
                                                        MenuBarSectionName section);
    Task<void> runSectionMovePhase(ApplyRunState& run);
    std::vector<LayoutSolver::LCSPlannedMove> planProfileSectionMoves(const ApplyRunState& run) const;
    // False when the run ended on the way; true when the completion is to follow.
    Task<bool> runPlannedSectionMoves(ApplyRunState& run, std::vector<LayoutSolver::LCSPlannedMove> plan);
    Task<PlannedMoveOutcome> performPlannedSectionMove(ApplyRunState& run,
                                                       const std::vector<LayoutSolver::LCSPlannedMove>& plan,
                                                       std::size_t offset);
    PlannedMoveOutcome handlePlannedMoveFailure(ApplyRunState& run, const std::exception_ptr& failure,
                                                const MenuBarItem& item, const MoveDestination& destination,
                                                MenuBarSectionName section, std::size_t planCount, std::size_t offset);
    // The completion and the final step: the outcome, the pointer, a last reading, then a cancelled profile run
    // rolled back, any other committed (unless cancelled) and finished.
    Task<void> completeSectionMoves(ApplyRunState& run);
    // A run's moves (Layout/MenuBarItemManager+ProfileApplyBatch.cpp): every one with the batch's options; the
    // error it threw, none when it landed.
    MoveOptions profileLayoutMoveOptions(ApplyRunState& run);
    Task<std::exception_ptr> moveForProfileLayout(ApplyRunState& run, MenuBarItem item, MoveDestination destination);
    // Whether a move's error says that another move overtook it.
    static bool isMoveSuperseded(const std::exception_ptr& failure);
    // Into the failure ledger as a back-off only, unless the round trip timed out or went unanswered.
    void recordProfileLayoutMoveFailure(const MenuBarItem& item, const std::exception_ptr& failure);
    // The end of every run after its batch began: the bulk-apply flag, the pointer once, the restoring flag.
    void endProfileLayoutBatch(ApplyRunState& run);
    ProfileLayoutStage endInterruptedProfileLayoutRun(ApplyRunState& run);
    ProfileLayoutStage abandonProfileLayoutRun(ApplyRunState& run, std::optional<std::string_view> reason);
    static Task<void> postApplyRefresh(MenuBarItemManager& manager);

    // Tasks that outlive a call hold this weakly and touch the manager only while it lives.
    const std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    // The tasks the manager starts and no one else keeps (the follow-up passes, the failure reports); those left
    // when the manager goes are cancelled, so that they never touch it.
    TaskSet tasks_;
};

}  // namespace vell
