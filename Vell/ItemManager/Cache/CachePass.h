#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/Common/MoveResult.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/ItemManager/TemporaryShow/TemporarilyShownItemContext.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vell {

struct CacheAttempt;
struct CacheContext;
class CachePassStages;
struct CachePassState;
class CachePipeline;
class ControlItemDiscovery;
class ControlItemLookup;
class ControlItemMaintenance;
class ItemIdentityMemory;
class LayoutBatches;
class LayoutReset;
class MenuBarItemReader;
class MoveEngine;
class NewLeftmostItemRelocator;
class PendingRelocator;
class Platform;
class ProfileApplyState;
class SavedLayoutApplier;
class SectionOrderKeeper;
class TemporaryShows;

// The cache pass and its stages: the reading with its checks, the divider lookup, the relocations, the
// saved-layout apply, the publication with its guard against dividers on their way and its saved-order decision,
// the start-up stage and the notch overflow; the follow-up passes after a stage changed the bar, and the checks
// that decide when a pass is worth running. It keeps what the passes remember between them: the windows of the
// recent readings, the memory of the last pass that found its dividers, a saved-order decision still due, and
// whether the current settling period made its early saved-layout apply. Owned by the item manager; it calls the
// stages other parts own on those parts, and those that may move items through `CachePassStages`. Main thread only.
class CachePass {
public:
    // What the pass takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        DiagLog log;
        CachePipeline& pipeline;
        CachePassStages& stages;
        // The identities across readings and the divider lookup, whose stages the pass runs.
        ItemIdentityMemory& identities;
        ControlItemLookup& controlItemLookup;
        const ControlItemDiscovery& discovery;
        ControlItemMaintenance& maintenance;
        MoveEngine& moves;
        const LayoutBatches& batches;
        const TemporaryShows& temporaryShows;
        NewLeftmostItemRelocator& leftmostRelocator;
        PendingRelocator& pendingRelocator;
        SectionOrderKeeper& sectionOrder;
        // The memory of the last pass that found its dividers, which the divider lookup and the layout reset share.
        CachePassMemory& memory;
        // The item cache the pass publishes, and the state it reads or settles.
        ObservedProperty<ItemCache>& itemCache;
        const ObservedProperty<SectionOrder>& savedSectionOrder;
        // Whether a divergence from the saved layout waits for its confirmation.
        const SavedLayoutApplier& savedLayout;
        // Whether the application has begun to quit.
        std::function<bool()> isTerminating;
        // Whether a layout reset runs.
        const LayoutReset& layoutReset;
        // Whether a settling period is in force.
        std::function<bool()> isInStartupSettling;
        // The armed profile state: whether an apply runs or restores the item order (ended here once stale), the
        // active profile's items, those sorted.
        ProfileApplyState& profileState;
        // Whether the person drags a menu-bar item.
        std::function<bool()> isDraggingMenuBarItem;
    };

    explicit CachePass(Dependencies dependencies);
    ~CachePass();
    CachePass(const CachePass&) = delete;
    CachePass& operator=(const CachePass&) = delete;

    // Reads the menu-bar items once, runs the pass's stages over the reading in their fixed order and publishes
    // the cache, then saves the section order unless told not to (see MenuBarItemManager::cacheItemsRegardless).
    Task<void> cacheItemsRegardless(std::optional<std::vector<WindowID>> currentItemWindowIDs, CacheOptions options,
                                    std::optional<std::int64_t> waiterToken, std::shared_ptr<CacheAttempt> attempt);
    // A full pass when the item windows of the active Space differ from the last pass's, unless the reading is
    // empty against a non-empty cache or the divider lookup is backing off; with the same windows, one when an
    // item cached without its source process can now be resolved.
    Task<void> cacheItemsIfNeeded();
    // For the layout editor after a drop: passes that move nothing, every 0.3 s until one completes a cycle (true)
    // or `timeout` passes (false, with an ERROR line); false when cancelled.
    Task<bool> refreshLayoutEditorCache(Duration timeout, bool forcePersistSavedOrder);
    // Starts a full pass that runs while this object lives; nothing waits for it.
    void startFullPass(CacheOptions options);
    // Whether the last move lies at most `duration` back.
    bool hasRecentMoveOperation(Duration duration) const;
    // What the passes remember of the windows between them.
    CachePassMemory& memory() const { return dependencies_.memory; }
    // Whether the pass's task was cancelled; when it was, `message` at DEBUG.
    bool isCachePassCancelled(std::string_view message) const;
    // The snapshot check of a pass for an operation that acts later: true until a move is stamped after
    // `baseline`, logging each false answer under `label`. Holds this object; main thread.
    std::function<bool()> snapshotPreflight(std::string label, std::optional<ContinuousInstant> baseline) const;

    // Sorts the pass's items into the sections (an item shown for a while where it goes back to) and publishes
    // the cache when it changed, unless a divider is still on its way or the collapsed hidden section is being
    // repaired; counts a completed cycle and decides whether the reading may become the saved section order.
    // `isSnapshotCurrent` is asked before and after the guard.
    void uncheckedCacheItems(std::span<const MenuBarItem> items, const ControlItemPair& controlItems,
                             std::optional<DisplayID> displayID, const CacheOptions& options,
                             const std::function<bool()>& isSnapshotCurrent);
    // The temporary show an enumerated item belongs to: by its tag, else one of the same name and process when
    // the item is back under a new window on the visible side after coming from a hiding one.
    const TemporarilyShownItemContext* temporarilyShownContext(const MenuBarItem& item,
                                                               const CacheContext& context) const;
    // The section held back while its divider is on its way (see CachePipeline::heldBackSection).
    std::optional<MenuBarSectionName> midTransitionSection(const CacheContext& context);
    // Whether an item may enter the cache: the visible control item and every item that can be hidden, but never
    // the other dividers, the window server's clones or a generic Control Center slot whose source process is
    // known.
    static bool isValidCacheItem(const MenuBarItem& item);

    // Keeps the set of the items' windows as the newest of at most 10 recent passes, the oldest going first;
    // the windows of all the kept passes.
    std::set<WindowID> recordItemWindowIDCycle(std::span<const MenuBarItem> items);
    // The windows of the recent passes, oldest first, as those who watch the passes see them change.
    const ObservedProperty<std::deque<std::set<WindowID>>>& recentItemWindowIDCycles() const;

    // Follow-up passes, for stages that changed the menu bar: owned by this object, cancelled when it goes; a
    // cancelled delay still runs the pass.
    //
    // A pass with source processes 100 ms from now, after the control items were rebuilt.
    void scheduleRecoveryCachePass();
    // A pass 300 ms from now, after a stage's move reached the move gate, with `options` made authoritative for
    // `moveResult`; it resumes the waiter of `waiterToken` as it ends.
    void scheduleAuthoritativeRecache(CacheOptions options, MoveResult moveResult,
                                      std::optional<std::int64_t> waiterToken);
    // A scheduling pass's options for its recache: the recent-move check skipped, and after an interrupted move no
    // saved-layout apply, no automatic moves and no persisted order either.
    static CacheOptions authoritativeRecacheOptions(CacheOptions options, MoveResult moveResult);
    // After a stage's move, whether `pass` ends: unless nothing moved, it logs the stage's `message` at DEBUG and
    // hands its waiter and its options to an authoritative recache.
    bool handsOverToAuthoritativeRecache(CachePassState& pass, MoveResult moveResult, std::string_view message);

    // The next publication considers the saved order again even when it finds the bar unchanged.
    void deferSavedOrderDecision();
    // A new settling period may make its own early saved-layout apply; whether the current one made it.
    void allowEarlySavedLayoutApply();
    bool didAttemptEarlySavedLayoutApply() const;

private:
    struct PublicationMeasures;

    // The stages in their fixed order: the reading and its clean-up, pruning, the divider lookup and discovery,
    // the relocation stages, then the publication stages. Each snapshot check's label names the point it stands
    // at; a false check or stage ends the pass.
    Task<void> runCachePass(CachePassState& pass);
    // The reading with its retry of an empty one and its checks, up to the windows the pass stands for.
    Task<bool> enumerateItems(CachePassState& pass);
    Task<MenuBarItem::EnumerationSnapshot> readMenuBarItems(const CachePassState& pass) const;
    Task<bool> retryEmptyReading(CachePassState& pass);
    void dropCloneItems(CachePassState& pass) const;
    bool isImplausibleReading(const CachePassState& pass) const;
    void recordPassWindowIDs(CachePassState& pass);
    std::set<WindowID> recentItemWindowIDs() const;
    // Keeps the window namespaces of `windowIDs` and the learned time-outs of the items' tags, dropping the rest.
    void pruneCaches(std::span<const WindowID> windowIDs, std::span<const MenuBarItem> items);
    // The stages that may move items: the divider order, the relaunched-item check, then the new-item and the
    // pending-item relocations, each followed by its snapshot check; false when the pass ends. With automatic
    // moves suppressed only the cancellation check is left.
    Task<bool> runRelocationStages(CachePassState& pass);
    // The start-up publication with its stage while the bar settles after start-up, else the saved-layout apply,
    // the publication, the seed refresh, the profile arrivals and the notch overflow.
    Task<void> runPublicationStages(CachePassState& pass);
    void publish(const CachePassState& pass, std::string label);
    // The saved-layout apply over the pass's reading, with its preflight made now.
    Task<bool> applySavedLayoutForPass(const CachePassState& pass, bool bypassCooldown, bool isEarlyApply,
                                       std::string preflightLabel);
    // After the start-up publication: marks the items sorted for the active profile and dispatches the saved-layout
    // apply early, once per settling period.
    Task<void> runStartupStage(CachePassState& pass);
    // The end of an ordinary pass, with the number of managed items in the cache.
    void logCachePassFinished() const;
    // The publication's steps.
    CacheContext sortedIntoSections(std::span<const MenuBarItem> items, const ControlItemPair& controlItems,
                                    std::optional<DisplayID> displayID) const;
    PublicationMeasures measurePublication(const CacheContext& context) const;
    bool isAlwaysHiddenSectionShown() const;
    void clearStaleRestoreFlag();
    void decideSavedOrderPersistence(const CacheContext& context, const ControlItemPair& controlItems,
                                     const CacheOptions& options, const PublicationMeasures& measures);
    std::optional<std::string> savedOrderRefusal(const CacheContext& context, const ControlItemPair& controlItems,
                                                 const CacheOptions& options,
                                                 const PublicationMeasures& measures) const;
    bool hasRecentAutomaticMove() const;
    // The section of the two hiding ones whose divider's length disagrees with the state its control item was given.
    std::optional<MenuBarSectionName> sectionWithDividerOnItsWay(const CacheContext& context) const;
    // The item windows of the active Space that are not known clones, in the window server's order.
    std::vector<WindowID> currentItemWindowIDs() const;
    Task<void> recacheIfSourcePIDsResolvable(std::vector<WindowID> windowIDs);
    static Task<void> fullPass(CachePass& pass, CacheOptions options);
    static Task<void> recoveryCachePass(CachePass& pass);
    static Task<void> authoritativeRecache(CachePass& pass, CacheOptions options,
                                           std::optional<std::int64_t> waiterToken);

    const Dependencies dependencies_;
    const DiagLog log_;
    // Oldest first, at most 10 cycles.
    ObservedProperty<std::deque<std::set<WindowID>>> recentItemWindowIDCycles_{{}};
    // The published cache was refused as the saved order (say while start-up settling lasted): the next pass
    // considers it again even when it finds the bar unchanged, which would otherwise never save it.
    bool isSavedOrderDecisionPending_ = false;
    bool didAttemptEarlySavedLayoutApply_ = false;
    // The full and follow-up passes no one waits for, cancelled when this object goes.
    TaskSet tasks_;
    // A pass someone else awaits is not a task of this object: finding this gone after a suspension, it touches
    // nothing more.
    const Lifetime lifetime_;
};

}  // namespace vell
