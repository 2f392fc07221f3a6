#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/ImageComparisonReference.h"
#include "Vell/Automation/MenuBarItemTrigger.h"
#include "Vell/Automation/MenuBarItemTriggerRuntimeStatus.h"
#include "Vell/Automation/MenuBarItemTriggerSummary.h"
#include "Vell/Automation/ScriptOutcome.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "Vell/Automation/TriggerMoveHost.h"
#include "Vell/Automation/UserCalendar.h"
#include "Vell/Foundation/Defaults.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

// The triggers, in priority order (the first one ranks highest), and what the system knows of them while it
// runs. Made once by the settings with the stored list ("MenuBarItemTriggers") read at once; every change of the
// list after that is stored again and followed by a delayed evaluation. Owns the feature flags and the
// system-state monitor, which its set-up starts following the flags. Persistence is off under the test harness.
// Main thread only.
class MenuBarItemTriggersManager {
public:
    // What one trigger does now: reveal (else hide) these items, in order, without repeats.
    struct TriggerPriorityAction {
        bool reveal = false;
        std::vector<std::string> identifiers;
        bool operator==(const TriggerPriorityAction&) const = default;
    };

    // The live side's record by trigger id: what was last applied, which move is queued or running, and which
    // apply waits for its settle delay. No entry outlives its trigger for long.
    struct Bookkeeping {
        std::map<UUID, bool> lastAppliedReveal;
        std::map<UUID, std::set<std::string>> lastAppliedItemIdentifiers;
        std::map<UUID, bool> pendingMoveReveal;
        std::map<UUID, std::set<std::string>> pendingMoveItemIdentifiers;
        std::map<UUID, TaskHandle<void>> pendingApplyTasks;
        std::map<UUID, TriggerPriorityAction> pendingApplyActions;
    };

    // The present items as targets are resolved against: their identifiers, and each one's base identifier (the
    // first item's, for items sharing an identifier).
    struct PresentItems {
        std::set<std::string> identifiers;
        std::map<std::string, std::string> baseIdentifiers;
    };

    // What the triggers do for one snapshot: their actions, the labels of the earlier active triggers that took
    // some of their items (sorted by code point), and the triggers none of whose targets is present.
    struct PriorityDecisions {
        std::map<UUID, TriggerPriorityAction> actions;
        std::map<UUID, std::vector<std::string>> overridingNames;
        std::set<UUID> unavailable;
    };

    // Runs one trigger script with the expected outputs to look for and a time-out in seconds; none when it could
    // not be run.
    using ScriptRunner = std::function<Task<std::optional<ScriptOutcome>>(std::string path,
                                                                         std::set<std::string> expectedOutputs,
                                                                         double timeout)>;

    // Without `persistenceEnabled`, persistence is on unless the process runs under the test harness.
    explicit MenuBarItemTriggersManager(const SystemStateMonitor::Dependencies& systemState,
                                        UserDefaults& defaults = Defaults::store(),
                                        std::optional<bool> persistenceEnabled = std::nullopt);
    MenuBarItemTriggersManager(const MenuBarItemTriggersManager&) = delete;
    MenuBarItemTriggersManager& operator=(const MenuBarItemTriggersManager&) = delete;
    // Lets its tasks run on: the delayed evaluation ends without evaluating once the manager is gone.
    ~MenuBarItemTriggersManager();

    bool persistenceEnabled() const { return persistenceEnabled_; }
    // Observers hear of every change the list operations make, also one that leaves the list as it was.
    const Observable<std::vector<MenuBarItemTrigger>>& triggers() const { return triggers_; }
    const Observable<std::map<UUID, MenuBarItemTriggerRuntimeStatus>>& runtimeStatuses() const {
        return runtimeStatuses_;
    }
    // The present items that enabled triggers target.
    const Observable<std::set<std::string>>& controlledIdentifiers() const { return controlledIdentifiers_; }
    TriggerFeatureFlagsManager& featureFlags() { return featureFlags_; }
    const SystemStateMonitor& systemStateMonitor() const { return systemStateMonitor_; }
    SystemStateMonitor& systemStateMonitor() { return systemStateMonitor_; }
    Bookkeeping& bookkeeping() { return bookkeeping_; }
    const Bookkeeping& bookkeeping() const { return bookkeeping_; }
    // One evaluation pass as it starts: its snapshot, and whether it may apply a decision at once.
    struct EvaluationPass {
        SystemState state;
        bool immediate = false;
    };
    Publisher<EvaluationPass> evaluationPasses() const { return evaluationPasses_.publisher(); }

    // The list replaced; observers hear of it only when it differs, the change handling runs either way.
    void setTriggers(std::vector<MenuBarItemTrigger> triggers);
    // Appended at the lowest priority. A trigger holding a number that is not finite, which the stored form cannot
    // hold, is refused with an ERROR line naming the field; answers whether it was taken.
    bool addTrigger(MenuBarItemTrigger trigger);
    // Every trigger with the id removed, and its bookkeeping and status with it; the list is stored again even
    // when no trigger had the id.
    void removeTrigger(const UUID& id);
    // Replaces the first trigger with the same id, also by an equal one; an unknown id, or a number that is not
    // finite (refused as by `addTrigger`), changes nothing. Answers whether it replaced one.
    bool updateTrigger(MenuBarItemTrigger trigger);
    // The trigger at `from` ends at `to`: two changes, each handled. Invalid or equal indexes change nothing.
    void moveTrigger(std::size_t from, std::size_t to);
    // Drag and drop: the first trigger moves to the place of the second; unknown ids change nothing.
    void moveTrigger(const UUID& id, const UUID& relativeTo);

    // Once, with the running application (held weakly): starts the system-state monitor with the feature flags,
    // follows the state, the item cache, the always-hidden setting, the flags and a 30-second poll, and
    // evaluates 0.3 s later (MenuBarItemTriggersManager+Setup.cpp).
    void performSetup(std::weak_ptr<TriggerMoveHost> host);
    // Where the present items come from and where moves and notifications go; held weakly.
    void setMoveHost(std::weak_ptr<TriggerMoveHost> host);

    // One pass over the triggers for the snapshot: statuses set, the controlled items handed on, and each
    // decision still to carry out applied at once (`immediate`, unless the trigger follows the front
    // application) or after the trigger's settle delay. Nothing without the application or before the first
    // non-empty item cache.
    void evaluate(const SystemState& state, bool immediate);

    // Pending applies (MenuBarItemTriggersManager+PendingApply.cpp).
    //
    // Holds the action for the trigger's settle delay, then decides afresh; queuing the action already waiting
    // only marks the trigger settling.
    void queuePendingApply(const UUID& id, bool reveal, std::vector<std::string> identifiers);
    // Queues one move batch of the present ones among the identifiers, in order; none present makes the trigger
    // unavailable.
    void applyTriggerAction(const MenuBarItemTrigger& trigger, bool reveal, const std::vector<std::string>& identifiers);
    // Whether every identifier stands in the section the action moves to; an always-hidden section that is off
    // counts as the hidden one, one whose control item has no window never holds them.
    bool areItemsAlreadyInSection(bool reveal, const std::vector<std::string>& identifiers,
                                  const MenuBarItemTrigger& trigger, const TriggerMoveHost& host) const;

    // The present identifier a target stands for: its own identifier when present, else the one present item
    // of its base identifier; an empty identifier never resolves.
    static std::optional<std::string> resolveTargetIdentifier(const std::string& identifier,
                                                              const std::optional<std::string>& baseIdentifier,
                                                              const PresentItems& present);
    // Empty while the host is gone.
    PresentItems presentItems() const;
    // The first enabled, feature-allowed trigger with a target resolving to exactly this identifier.
    std::optional<MenuBarItemTrigger> triggerForItemIdentifier(const std::string& identifier) const;
    // That trigger as the layout editor names it, its conditions read now.
    std::optional<MenuBarItemTriggerSummary> triggerSummary(const std::string& itemIdentifier) const;
    // The earliest active trigger owns an item; an item no active trigger owns is hidden by the earliest
    // inactive trigger targeting it. A trigger with no present target is never tested.
    PriorityDecisions resolvePriorityActions(const SystemState& state, const PresentItems& present,
                                             WallInstant now) const;
    // The name without surrounding blanks (tabs and space separators), else the trigger's summary.
    std::string triggerLabel(const MenuBarItemTrigger& trigger) const;

    // Input sampling (MenuBarItemTriggersManager+InputSampling.cpp): what the monitor does not give, sampled only
    // for what enabled triggers watch while the feature is on; a refresh asked for during its run folds into one
    // more run. None of it logs.
    //
    // Scripts run through `runner`, one after another; until one is given every script has no result.
    void setScriptRunner(ScriptRunner runner) { scriptRunner_ = std::move(runner); }
    // Runs the watched scripts (by trimmed path) unless a run is under way; a changed or dropped outcome ends the
    // run with a settling pass.
    void refreshScriptOutcomes();
    // Hashes fresh pictures of the watched items unless a refresh is under way or the application is away.
    void refreshImageHashes();
    // Hands the image cache the items watched for attention, when they differ from its own.
    void refreshAttentionSeekingItems();
    // The hashes and the PNG bytes of a fresh picture of the item; the hashes alone when the encoding fails.
    Task<std::optional<ImageComparisonReference>> captureImageReference(std::string itemIdentifier);
    const std::map<std::string, ScriptOutcome>& scriptOutcomes() const { return scriptOutcomes_; }
    const std::map<std::string, std::uint64_t>& imageHashes() const { return imageHashes_; }
    const std::map<std::string, std::uint64_t>& exactImageHashes() const { return exactImageHashes_; }
    bool isRunningScripts() const { return isRunningScripts_; }
    bool isRefreshingImages() const { return isRefreshingImages_; }

    // Queues a batch on the one chain all triggers share; it runs once every batch before it has ended.
    void enqueueTriggerMove(const MenuBarItemTrigger& trigger, bool reveal, std::vector<std::string> identifiers,
                            MenuBarSectionName section);
    // The trigger unchanged, enabled and allowed, and the decisions made now give it this action.
    bool isTriggerMoveStillWanted(const MenuBarItemTrigger& trigger, bool reveal,
                                  const std::vector<std::string>& identifiers) const;
    void handleDeferredTriggerMove(const MenuBarItemTrigger& trigger, bool reveal,
                                   const std::vector<std::string>& identifiers);
    // Patient and few attempts for a trigger following the front application, quick otherwise; asks nothing
    // yet before it moves.
    static MoveOptions triggerMoveOptions(const MenuBarItemTrigger& trigger);
    // "TriggerFired", for a reveal that moved something into view for a trigger not revealed already.
    void postTriggerFiredNotification(const MenuBarItemTrigger& trigger, bool reveal, bool movedAny);

    // One delayed evaluation at a time: a newer request cancels the older, which then never evaluates.
    void scheduleEvaluation(Duration delay);
    // The monitor's state with the manager's script outcomes, image hashes and attention-seeking items.
    SystemState currentSystemState() const;
    // The items the image cache finds seeking attention; empty while the application is away or the feature is off.
    std::set<std::string> itemsSeekingAttention() const;
    // How long a change of the trigger's conditions must last before its action is applied: its own override
    // (anything negative or not finite counting as 0), else the longest its conditions need.
    Duration settleDelay(const MenuBarItemTrigger& trigger) const;

    // Whether the last applied action, or the queued move, is this reveal of these items (as a set).
    bool isAlreadyApplied(bool reveal, const std::vector<std::string>& identifiers, const UUID& id) const;
    bool isMovePending(bool reveal, const std::vector<std::string>& identifiers, const UUID& id) const;
    void clearPendingMove(const UUID& id);
    // Cancels the trigger's pending apply and forgets everything applied and queued for it.
    void resetAppliedState(const UUID& id);
    // Durations of log lines: "12.0s" from 10 seconds on, "1.500s" below.
    static std::string formattedSeconds(double seconds);

    // Whether every condition of the trigger needs no feature or one that is on.
    bool isFeatureEnabled(const MenuBarItemTrigger& trigger) const;
    // Derived from the bookkeeping, the stored status and, when nothing else decides, the conditions now.
    MenuBarItemTriggerRuntimeStatus runtimeStatus(const MenuBarItemTrigger& trigger) const;
    // Observers hear of it only when it differs from the stored one.
    void setRuntimeStatus(MenuBarItemTriggerRuntimeStatus status, const UUID& id);
    // The derived status stored, or the entry removed when no trigger has the id.
    void refreshRuntimeStatus(const UUID& id);
    // The snapshot with the application frontmost at this moment, for a trigger that asks about it.
    SystemState evaluationState(const MenuBarItemTrigger& trigger, SystemState state) const;
    static bool hasFrontmostAppCondition(const MenuBarItemTrigger& trigger);

    // The stored list ("MenuBarItemTriggers") as the manager starts with it: the elements that read, in order,
    // with their legacy targets repaired. Leaves the stored value as it is unless the repair changed something,
    // which is then written back once. Logs what it could not read.
    static std::vector<MenuBarItemTrigger> loadTriggers(UserDefaults& defaults = Defaults::store());
    // The repaired list; written under the key when it differs from the given one.
    static std::vector<MenuBarItemTrigger> repairLegacyTargetIdentifiers(std::vector<MenuBarItemTrigger> triggers,
                                                                         UserDefaults& defaults = Defaults::store());
    // Writes the whole list; one that cannot be encoded leaves the stored value as it was, with an ERROR line.
    void persistTriggers() const;

private:
    void changeTriggers(std::vector<MenuBarItemTrigger> triggers, bool announce);
    void handleTriggersChange(const std::vector<MenuBarItemTrigger>& previous);
    void pruneBookkeeping(const std::set<UUID>& ids);
    void cancelPendingApply(const UUID& id);
    bool refusesNonFiniteNumber(const MenuBarItemTrigger& trigger) const;
    void removeRuntimeStatus(const UUID& id);

    // Kept by the target questions, the evaluation and the input sampling once they are built.
    void refreshControlledIdentifiers();
    void refreshInputs();
    static Task<void> runScripts(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                 std::map<std::string, std::set<std::string>> watched, bool removedOutcomes);
    static Task<void> runImageRefresh(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                      std::weak_ptr<TriggerMoveHost> host, std::set<std::string> watched,
                                      bool removedHashes);
    // Stores both hashes of the item's picture, or drops both when it has none or cannot be hashed; answers
    // whether anything changed.
    bool recordImageHashes(const std::string& identifier, const ImageRef& image);
    static Task<void> evaluateAfter(std::weak_ptr<MenuBarItemTriggersManager*> manager, Duration delay);
    void followSystemState();
    void followItemCache(const TriggerMoveHost& host);
    void followAlwaysHiddenSetting(const TriggerMoveHost& host);
    void startPoll();
    void handleFeatureFlagsChange();
    void evaluateTrigger(const MenuBarItemTrigger& trigger, const PriorityDecisions& decisions,
                         const TriggerMoveHost& host, bool immediate);
    static std::set<std::string> controlledByDecisions(const PriorityDecisions& decisions);
    // Overridden when some trigger took its items, else unavailable or idle.
    static MenuBarItemTriggerRuntimeStatus statusWithoutAction(const UUID& id, const PriorityDecisions& decisions);
    static Task<void> runPendingApply(std::weak_ptr<MenuBarItemTriggersManager*> manager, UUID id,
                                      MenuBarItemTrigger queued, ContinuousInstant queuedAt, Duration delay);
    void finishPendingApply(const UUID& id, const MenuBarItemTrigger& queued, ContinuousInstant queuedAt);
    struct MoveBatch;
    static Task<void> runMoveBatch(TaskHandle<void> previous, std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                   MoveBatch batch);
    // Ends the batch as stale: its pending move cleared while it still describes it, its status derived anew.
    void dropStaleMove(const MoveBatch& batch);
    void finishMoveBatch(const MoveBatch& batch, bool movedAny, ContinuousInstant batchStart);
    // Answers false when the batch should stop.
    bool recordMoveResult(const MoveBatch& batch, const std::string& identifier, TriggerMoveHost::TriggerMoveResult result,
                          ContinuousInstant itemStart, bool& movedAny);

    Workspace& workspace_;
    UserDefaults& defaults_;
    DiagLog diagLog_;
    UserCalendar calendar_ = UserCalendar::current();
    const bool persistenceEnabled_;
    Observable<std::vector<MenuBarItemTrigger>> triggers_{{}, Notify::always};
    Observable<std::map<UUID, MenuBarItemTriggerRuntimeStatus>> runtimeStatuses_{{}, Notify::always};
    Observable<std::set<std::string>> controlledIdentifiers_{{}};
    TriggerFeatureFlagsManager featureFlags_;
    // After the flags, which it reads until it is gone.
    SystemStateMonitor systemStateMonitor_;
    Bookkeeping bookkeeping_;
    // While the constructor installs the first list, which is neither stored nor followed up.
    bool suppressPersist_ = false;
    TaskHandle<void> debouncedEvaluationTask_;
    ScriptRunner scriptRunner_;
    std::map<std::string, ScriptOutcome> scriptOutcomes_;
    bool isRunningScripts_ = false;
    bool scriptsNeedRefresh_ = false;
    bool isRefreshingImages_ = false;
    bool imagesNeedRefresh_ = false;
    std::map<std::string, std::uint64_t> imageHashes_;
    std::map<std::string, std::uint64_t> exactImageHashes_;
    PassthroughSubject<EvaluationPass> evaluationPasses_;
    std::weak_ptr<TriggerMoveHost> moveHost_;
    // The live side's subscriptions, from the set-up on: the state, the item cache, the always-hidden setting and
    // the poll.
    std::vector<Subscription> cancellables_;
    std::optional<SystemState> lastDeliveredState_;
    std::optional<bool> recordedAlwaysHidden_;
    // The last batch queued; each batch waits for the one it replaced here.
    TaskHandle<void> moveChain_;
    // What the delayed evaluation holds weakly.
    const std::shared_ptr<MenuBarItemTriggersManager*> self_ = std::make_shared<MenuBarItemTriggersManager*>(this);
};

}  // namespace vell
