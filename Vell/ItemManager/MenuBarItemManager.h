#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Cache/CachePassStages.h"
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/Common/ItemActivation.h"
#include "Vell/ItemManager/Common/ItemMoveActivity.h"
#include "Vell/ItemManager/Common/ItemSettling.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Common/MoveResult.h"
#include "Vell/ItemManager/Common/TriggerMoveResult.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/LayoutBarArrangedView.h"
#include "Vell/ItemManager/Layout/LayoutBatchLease.h"
#include "Vell/ItemManager/Layout/LayoutResetError.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "Vell/ItemManager/TemporaryShow/TemporaryShowResult.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class ActiveProfileLayout;
class BlockedItemRestore;
class CachePass;
class CachePipeline;
class CacheTriggers;
class ControlItemDiscovery;
class ControlItemLookup;
class ControlItemMaintenance;
class DegradedItemIdentities;
class ItemIdentityMemory;
class LayoutBatches;
class LayoutReset;
class NewItemsPlacer;
class NewLeftmostItemRelocator;
class NotchOverflowEjections;
class NotchOverflowRebalancer;
class PendingRelocator;
class ProfileLayoutApply;
class ProfileApplyState;
class ProfileResort;
class SavedLayoutApplier;
class SectionOrderKeeper;
class StartupSettling;
class TemporaryShows;
class TriggerControlledItems;
class TriggerMover;
class AdvancedSettings;
class AppNavigationState;
struct CacheAttempt;
class CachePassMemory;
class ControlItem;
class DiagnosticLogger;
class EventError;
class GeneralSettings;
class ItemClicker;
class ItemImageUpdates;
struct MenuBarItemGroupSet;
class MenuBarItemReader;
class MenuBarItemSpacingManager;
class MenuOpenCheck;
class MoveFailureReporter;
class Platform;
struct ControlItemPair;
struct MoveDestination;
class SectionControlItems;
class SpacerWindows;
struct SavedLayoutApplyRequest;
class StaleIdentifierLedger;
class UserNotifications;
class Workspace;
template <class T>
class Observable;

// The item manager: one for the life of the process, owned by the application state. It is the facade of the
// operations other code calls on the menu-bar items, and owns the collaborators that do them, each with its state
// its own (the move engine, the clicker, the control items' discovery, upkeep and lookup, the cache pipeline, its
// pass and its triggers, the layout store and the layout's collaborators, the notch overflow, temporary show, the
// menu-open check and the failure reporter), made once, in the order of their declarations below, and never
// replaced. It keeps, as observed properties, the observable item cache and the state several of them still
// share: a store tells the observers only when the value changed (by equality; for task and subscription handles,
// unless both hold nothing; always for the few whose types have no useful equality), a change in place always
// tells them. It is the item cache the menu bar and the image cache read, opens the items the menu bar asks for,
// and tells the image cache whether items are moving. Main thread only.
class MenuBarItemManager : public ItemCacheSource,
                           public ItemActivation,
                           public ItemMoveActivity,
                           public ItemSettling,
                           public CachePassStages {
public:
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
    // loads the stored layout, has the cache triggers install their observers and the cache tick and start the
    // first reading of the menu bar, starts the set-up's settling period, and returns before any pass has run.
    // Until then the manager acts as one without the application: what needs its collaborators does nothing, or
    // fails as the caller is told.
    void start(const Collaborators& collaborators);
    // What the start keeps of what it is handed, without the rest of the start, for a test that gives the manager
    // its collaborators alone; none leaves it as one not started.
    void useCollaborators(std::shared_ptr<const Collaborators> collaborators);
    // What the start handed in; none before the start.
    const Collaborators* started() const { return collaborators_.get(); }

    // A waiter for the end of a cache pass (see CachePipeline).
    void startBackgroundCacheWait(Continuation<void> continuation);
    // The cache pipeline, for what the passes' bookkeeping alone is asked.
    CachePipeline& cachePipeline() const { return *cache_; }
    // What the passes remember of the items' identities between readings, and the degraded items' identities.
    ItemIdentityMemory& itemIdentities() const { return *itemIdentities_; }
    DegradedItemIdentities& degradedItemIdentities() const { return *degradedIdentities_; }
    // What starts the cache passes, for what they alone are asked.
    CacheTriggers& cacheTriggers() const { return *cacheTriggers_; }
    // The cache pass, for what the passes and their stages alone are asked.
    CachePass& cachePass() const { return *cachePass_; }

    // What the manager reads the live items with.
    MenuBarItemReader& reader() const { return reader_; }

    // The item cache as the menu bar and the image cache read it, and the moves as the image cache sees them.
    const ItemCache& currentItemCache() const override { return itemCache.get(); }
    Subscription observeItemCache(std::function<void()> observer) const override {
        return itemCache.observe(std::move(observer));
    }
    bool hasItemsEjectedPastNotch() const override;
    bool isLayoutResetUnderWay() const override;

    // Items triggers decide, kept by the trigger-controlled items; the moves triggers ask for, by the trigger mover.
    using TriggerMoveResult = vell::TriggerMoveResult;
    void updateTriggerControlledItems(const std::set<std::string>& identifiers);
    std::set<std::string> identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                         std::span<const MenuBarItem> items) const;
    Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section, MoveOptions options);
    // The trigger-controlled items, for what they alone are asked.
    TriggerControlledItems& triggerControlledItems() const { return *triggers_; }

    // The names the running Control Center processes are shown under.
    std::set<std::string> controlCenterDisplayNames() const;

    // The pending-relocation value of an item waiting for its application to relaunch.
    static std::string makeWaitForRelaunchMarker(WindowID windowID, MenuBarSectionName section, WallInstant date) {
        return WaitForRelaunchMarker::make(windowID, section, date);
    }

    // New-items placement, kept by the new-items placer.
    std::optional<std::size_t> newItemsInsertionIndex(MenuBarSectionName section,
                                                      const std::vector<std::string>& items) const;
    void updateNewItemsPlacement(MenuBarSectionName section, const std::vector<LayoutBarArrangedView>& arrangedViews);
    void applyProfileNewItemsPlacement(const NewItemsPlacement& placement);
    void setAlwaysHiddenSectionEnabledQuery(std::function<bool()> isEnabled);
    // The new-items placer, for what it alone is asked.
    const NewItemsPlacer& newItemsPlacer() const { return *newItems_; }

    // Layout batches (Layout/LayoutBatches.h): what other code asks of them.
    //
    // How a bulk layout change ended: `unenactedMoveCount` planned moves left undone, counted as completed or
    // not. Moves left undone mark the arrangement as half done and lengthen the circuit breaker's streak.
    void recordBulkApplyOutcome(std::int64_t unenactedMoveCount, bool completed);
    // Whether the circuit breaker lets an automatic layout operation go ahead; when not, one line under
    // `context`, at DEBUG or WARNING.
    bool areAutomaticMovesAllowed(std::string_view context, bool logAtDebug);

    // The leases of the automatic layout batches (see LayoutBatches).
    std::optional<LayoutBatchLease> acquireLayoutBatchLease(LayoutBatchKind kind);
    bool isLayoutBatchLeaseCurrent(std::uint64_t generation, LayoutBatchKind kind) const;
    void releaseLayoutBatchLease(const LayoutBatchLease& lease);
    // The layout batches, for what they alone are asked.
    LayoutBatches& layoutBatches() const { return *layoutBatches_; }

    // The new leftmost items' relocation and the pending relocations' runs, for what they alone are asked.
    NewLeftmostItemRelocator& newLeftmostItemRelocator() const { return *leftmostRelocator_; }
    PendingRelocator& pendingRelocator() { return *pending_; }

    // The control items' upkeep in the bar (hidden control item repair, control-item order, own-icon
    // relocation), for what it alone is asked.
    ControlItemMaintenance& controlItemMaintenance() { return *controlItemMaintenance_; }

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

    // A follow-up pass (see CachePass): one with source processes 100 ms from now, after the control items were
    // rebuilt.
    void scheduleRecoveryCachePass();

    // Saved-layout apply (see SavedLayoutApplier) and notch overflow (NotchOverflow/).
    Task<bool> applySavedLayout(SavedLayoutApplyRequest request) override;
    // A person's move: a divergence from the saved layout seen before it waits for no confirmation any more.
    void forgetPendingLayoutDivergence();
    // The saved-layout apply, for what it alone is asked.
    SavedLayoutApplier& savedLayoutApplier() const { return *savedLayout_; }
    // The notch-overflow rebalance (NotchOverflow/NotchOverflowRebalancer.h) over the pass's reading.
    Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                            std::function<bool()> isStillCurrent) override;
    const NotchOverflowRebalancer& notchOverflow() const { return *notchOverflow_; }
    // The items ejected past the notch that still wait in the hidden section.
    NotchOverflowEjections& notchOverflowEjections() const { return *notchOverflowEjections_; }

    // Profile re-sorts (Layout/ProfileResort.h).
    //
    // A re-sort of the active profile (see ProfileResort::schedule).
    void scheduleProfileResort();
    // The profile re-sort, for what it alone is asked.
    ProfileResort& profileResort() const { return *profileResort_; }

    // The armed profile state (Layout/ProfileApplyState.h): what other code calls of it.
    void rearmActiveProfileLayout(const ProfileLayoutSpec& spec);
    void cancelProfileLayoutApply();
    // The armed profile state, for what it alone is asked; whether a profile layout is being applied, for the
    // failure report.
    ProfileApplyState& profileApplyState() const { return *profileApplyState_; }
    bool isApplyingProfileLayout() const;

    // Saved section order, kept by the section-order keeper.
    SectionOrder buildSectionOrder(const ItemCache& cache);
    Task<void> applyGroupOrderToLiveSections();
    std::optional<std::vector<std::string>> sortSection(MenuBarSectionName section);
    // The section-order keeper, for what it alone is asked.
    SectionOrderKeeper& sectionOrderKeeper() { return *sectionOrder_; }

    // Profile layout apply (Layout/ProfileLayoutApply.h): rearranges the items of the three
    // sections to `layout` and returns when it has ended; never throws. An automatic apply honours the
    // automatic-arrangement setting, the circuit breaker and the bulk-apply idle gate first; unless told to skip
    // it, the apply waits for the settling period to end; `enforcesConcealedSectionOrder` makes the order inside
    // the concealed sections exact; the apply goes on only while `isStillCurrent` (when given) answers true. A
    // profile source arms the profile state after that check.
    virtual Task<void> applyProfileLayout(ProfileLayoutSpec layout, ApplySource source, bool isAutomatic,
                                          bool skipsStartupSettlingWait, bool enforcesConcealedSectionOrder,
                                          std::function<bool()> isStillCurrent);

    // The profile layout apply, for what its batch alone is asked.
    ProfileLayoutApply& profileLayoutApply() const { return *profileLayoutApply_; }

    // Moves (Moves/MoveEngine.h): the move engine does them; these are the operations other code calls.
    //
    // Moves the item beside the destination's item on `displayID` (else the display with the active menu bar), as
    // one move transaction (see MoveEngine::move).
    virtual Task<void> move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                            bool skipInputPause, MoveOptions options);
    // Moves a blocked item (x = -1) right of the hidden divider; whether that succeeded. Never throws.
    Task<bool> rescueBlockedItem(MenuBarItem item);
    // The move engine, for what moves alone are asked.
    MoveEngine& moves() const { return *moves_; }
    // Before the application quits: the blocked items moved right of the hidden divider (Layout/BlockedItemRestore.h);
    // how many were not restored. Never throws.
    Task<int> restoreBlockedItems(std::optional<Duration> allowance = std::nullopt);
    // The application has begun to quit: from now on no reading of the bar becomes the saved order, as the items
    // come back into view while it ends and the next launch would take that for the person's arrangement.
    void beginTermination() { isTerminating_ = true; }
    bool isTerminating() const { return isTerminating_; }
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
    // The diagnostic report of a failed move (MenuBarItemManager+MoveFailureReport.cpp): the menu bar read
    // afresh, then what the report reads of the manager as it is then. The manager must outlive the call.
    Task<MoveFailureDiagnosticReport> moveFailureReport(MoveFailureDiagnosticReport::Failure failure,
                                                        std::shared_ptr<DiagnosticLogger> logger);
    // What a failure report reads of the manager now.
    MoveFailureDiagnosticReport::ManagerState moveFailureReportState();

    // Whether a menu of a menu-bar item is open, asked before every automatic change of the bar (MenuOpenCheck).
    Task<bool> isAnyItemMenuOpen() override;
    MenuOpenCheck& menuOpenCheck() const { return *menuOpenCheck_; }

    // The settling periods of the menu bar (StartupSettling): one started, one cancelled, the wait for their end,
    // and whether one is in force, as the passes and the layout's collaborators ask it, which tests may replace.
    void startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                       Duration maxDuration) override;
    void cancelStartupSettling(std::string_view reason) override;
    Task<void> waitForStartupSettling();
    virtual bool isInStartupSettling() const;
    StartupSettling& startupSettling() const { return *settling_; }

private:
    Platform& platform_;
    MenuBarItemReader& reader_;
    UserDefaults& defaults_;
    AdvancedSettings& advanced_;
    const GeneralSettings& general_;
    const MenuBarItemSpacingManager& spacing_;
    const DiagLog log_;
    // The layout kept across launches, made before the collaborators that share its values.
    const std::unique_ptr<LayoutStore> layout_;
    // The control items as found in each reading, and their upkeep in the bar.
    const std::unique_ptr<ControlItemDiscovery> controlItemDiscovery_;
    const std::unique_ptr<ControlItemMaintenance> controlItemMaintenance_;
    // The identifiers that the profile apply counts as gone and the layout reset forgets; the memory of the last
    // pass that found its dividers, which the pass, the divider lookup and the layout reset share.
    const std::unique_ptr<StaleIdentifierLedger> staleIdentifierLedger_;
    const std::unique_ptr<CachePassMemory> cachePassMemory_;
    // Set once the application has begun to quit.
    bool isTerminating_ = false;

public:
    // The layout kept across launches, which holds, loads and saves its values.
    LayoutStore& layoutStore() { return *layout_; }
    const LayoutStore& layoutStore() const { return *layout_; }

    // Item cache.
    ObservedProperty<ItemCache> itemCache{ItemCache{}};

    // Whether the last cache pass missed the dividers (see ControlItemLookupHealth).
    const ObservedProperty<bool>& areControlItemsMissing() const;

private:
    // The move engine, made after the state it is handed, and the clicks, which post their events through it.
    const std::unique_ptr<MoveEngine> moves_;
    const std::unique_ptr<ItemClicker> clicker_;
    // The HID event manager the application was set up with; none before the start.
    InputSuspension* startedInputSuspension() const;
    // What the manager works with, reached without owning it; set by the start.
    std::shared_ptr<const Collaborators> collaborators_;
    // The cache passes' gate, waiters and count of cycles, made after the move time stamp it reads.
    const std::unique_ptr<CachePipeline> cache_;
    // The passes' divider lookup and the control items' recovery, made after the pipeline it reports to.
    const std::unique_ptr<ControlItemLookup> controlItemLookup_;
    // The layout batches, made after the move engine whose circuit breaker they tell.
    const std::unique_ptr<LayoutBatches> layoutBatches_;
    const std::unique_ptr<MenuOpenCheck> menuOpenCheck_;
    // Where new items go, made after the state it reads.
    const std::unique_ptr<NewItemsPlacer> newItems_;
    // The profile re-sort, under the layout batches' leases.
    const std::unique_ptr<ProfileResort> profileResort_;
    // The active profile's layout and the state its applies arm, made after the re-sort it tells.
    const std::unique_ptr<ProfileApplyState> profileApplyState_;
    // The pending relocations' runs.
    const std::unique_ptr<PendingRelocator> pending_;
    // The items ejected past the notch, which the section order, the rebalance and the profile apply keep.
    const std::unique_ptr<NotchOverflowEjections> notchOverflowEjections_;
    // The saved section order's building, grouping and sorting, made after the move engine it asks.
    const std::unique_ptr<SectionOrderKeeper> sectionOrder_;
    // Temporary show, made after the move engine and the state it is handed.
    const std::unique_ptr<TemporaryShows> temporaryShows_;
    const std::unique_ptr<MoveFailureReporter> moveFailureReporter_;
    // The notch-overflow rebalance, made after the state it is handed.
    const std::unique_ptr<NotchOverflowRebalancer> notchOverflow_;
    // The new leftmost items' relocation, made after the placer it asks and before the reset that suppresses it.
    const std::unique_ptr<NewLeftmostItemRelocator> leftmostRelocator_;
    // The layout reset and the restore of blocked items before quitting, made after the state they are handed.
    const std::unique_ptr<LayoutReset> layoutReset_;
    const std::unique_ptr<BlockedItemRestore> blockedItemRestore_;
    // The saved-layout apply, made after the layout batches it leases from.
    const std::unique_ptr<SavedLayoutApplier> savedLayout_;
    // The profile layout apply, made after the state it is handed.
    const std::unique_ptr<ProfileLayoutApply> profileLayoutApply_;
    // The settling periods, made after the cache pipeline whose count of passes they read.
    const std::unique_ptr<StartupSettling> settling_;
    // Stable identities across readings, made after the layout store that keeps the known items; degraded items'
    // identities.
    const std::unique_ptr<ItemIdentityMemory> itemIdentities_;
    const std::unique_ptr<DegradedItemIdentities> degradedIdentities_;
    // The items the triggers control, and the moves they ask for.
    const std::unique_ptr<TriggerControlledItems> triggers_;
    const std::unique_ptr<TriggerMover> triggerMover_;
    // The cache pass and its stages, made after every collaborator it runs.
    const std::unique_ptr<CachePass> cachePass_;

    // Whether the pass's task was cancelled; when it was, `message` at DEBUG.
    bool isCachePassCancelled(std::string_view message) const;
    void refreshDegradedItemIdentities(std::span<const MenuBarItem> items);
    // Control-item discovery, by the control items' discovery.
    std::optional<ControlItemPair> controlItemPair(std::vector<MenuBarItem>& items) const;
    ControlItem* sectionControlItem(MenuBarSectionName name) const;
    // Whether the person drags a menu-bar item; never before the start.
    bool isDraggingMenuBarItem() const;
    std::optional<WindowID> controlItemWindowNumber(MenuBarSectionName name) const;
    std::optional<WindowID> controlItemWindowID(MenuBarSectionName name) const;
    std::set<WindowID> pruneOwnWindows(std::vector<MenuBarItem>& items) const;
    // Starts a full pass, with source processes, that runs while the manager lives; nothing waits for it.
    void startFullPass(CacheOptions options = {.resolveSourcePID = true});
    // A fresh reading of the active Space's items on every display, with their source processes.
    Task<std::vector<MenuBarItem>> readActiveSpaceItems();
    bool isAlwaysHiddenSectionEnabled() const;

    // What starts the cache passes, made last, after all it is handed, and so the first to go: nothing it starts
    // runs on into a manager half gone.
    const std::unique_ptr<CacheTriggers> cacheTriggers_;
};

}  // namespace vell
