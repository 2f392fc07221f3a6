#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskLocal.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Moves/EventContinuation.h"
#include "Vell/ItemManager/Moves/MenuBarItemMovePolicy.h"
#include "Vell/ItemManager/Moves/MoveGeometry.h"
#include "Vell/ItemManager/Moves/MoveGesture.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/ItemManager/Moves/MoveTimestamps.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/ItemManager/Moves/MoveTransportResult.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vell {

class Bridging;
class EventSource;
class EventSystem;
class EventTap;
enum class EventSourceStateID : std::int32_t;
class MenuBarItemFailureLedger;
class MenuBarItemReader;
class MoveCircuitBreaker;
class Platform;
class Workspace;

// The move engine: one move transaction at a time, each within its time budget, from the circuit breaker's gate
// and the admission by the move gate to the attempts that post a move's events as round trips through the taps
// and judge the landing by order in a fresh reading; with the learned per-item time-outs, the memory of refused
// moves and the pacing of moves and input pauses. It keeps what every synthetic event answers to: the event
// permit, the ledger of items that failed to answer and the stamps of the last moves. Owned by the item manager,
// which hands it what it asks of the rest of the application. Main thread only.
class MoveEngine final : public MoveTimestamps {
public:
    // What the engine takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        UserDefaults& defaults;
        DiagLog log;
        // The HID event manager to suspend across a move's attempts; none while the application is not set up.
        std::function<InputSuspension*()> inputSuspension;
        // The window number of a section's divider as its window reports it, and the same only within 1 to
        // 2^32 - 1; none without one.
        std::function<std::optional<WindowID>(MenuBarSectionName)> controlItemWindowNumber;
        std::function<std::optional<WindowID>(MenuBarSectionName)> controlItemWindowID;
        // Whether a menu of a menu-bar item is open.
        std::function<Task<bool>()> isAnyItemMenuOpen;
        // Whether a bulk layout apply is under way, during which the pointer is left where it is.
        std::function<bool()> isBulkApplyInProgress;
        // A fresh reading of the active Space's items on every display, with their source processes.
        std::function<Task<std::vector<MenuBarItem>>()> readActiveSpaceItems;
    };

    explicit MoveEngine(Dependencies dependencies);
    ~MoveEngine();
    MoveEngine(const MoveEngine&) = delete;
    MoveEngine& operator=(const MoveEngine&) = delete;

    // Move transactions (MoveEngine+Transaction.cpp, +Attempts.cpp, +Waits.cpp, +Abandonment.cpp, +Pointer.cpp,
    // +Rescue.cpp).
    //
    // Moves the item beside the destination's item on `displayID` (else the display with the active menu bar), as
    // one transaction within an 8 s budget (or the one bound to the calling task): the circuit breaker's gate, a
    // pause in the person's input unless `skipInputPause`, admission by the engine's move gate, the item gates,
    // then attempts until the item lands, verified by order in a fresh reading. The first reading settles the pair:
    // their windows, owners, source processes and tags; every later one reads only the windows and asks the item
    // service nothing. Throws `EventError`; a move made from inside a transaction runs at once on its gate and budget.
    Task<void> move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                    bool skipInputPause, MoveOptions options);
    // The free permits of the move gate: 1 while no transaction holds it.
    Task<std::int64_t> moveGatePermits();
    // Moves a blocked item (x = -1) right of the hidden divider; whether that succeeded. Never throws.
    Task<bool> rescueBlockedItem(MenuBarItem item);
    // Whether the window server has the item's window parked at x = -1 (held or blocked).
    static bool isWindowParked(const Bridging& bridging, const MenuBarItem& item);
    // The options of every move that brings a blocked item back into the visible section.
    static MoveOptions blockedItemMoveOptions(std::optional<Duration> watchdogTimeout);
    // Whether a failed move counts against the item in the failure ledger: a silent or unresponsive owner does only
    // for items Control Center hosts; every other failure does.
    static bool isDefinitiveMoveFailure(Workspace& workspace, const std::exception_ptr& error,
                                        const MenuBarItem& item);
    // The one line that says why a move was given up.
    void logMoveAbandonment(MoveAbandonReason reason, std::int64_t attemptNumber, const MenuBarItem& item,
                            const MoveDestination& destination, const std::vector<double>& targetPositions,
                            std::int64_t maxAttempts, const std::exception_ptr& error) const;
    // Waits, within at most 2 s of the budget and in a task the transaction's cancellation does not reach, for a
    // pause in the person's input; returns at once when skipped. Throws `inputPauseTimedOut`, `moveSuperseded`,
    // `cannotComplete` or MoveDeadlineExceeded.
    Task<void> waitForInputPauseWithinBudget(MenuBarItem item, const MoveOptions& options, bool skipInputPause,
                                             MoveTransactionBudget budget);
    // Reads the two windows' frames every `pollInterval` until two readings in a row agree or `maxPolls` readings
    // were taken; throws MoveDeadlineExceeded when the budget runs out first.
    Task<void> waitForLayoutToSettle(MenuBarItem moving, MenuBarItem target, MoveTransactionBudget budget,
                                     Duration pollInterval, std::int64_t maxPolls);
    // Shows the pointer hidden for a move, and puts it back at `location` unless the person used the mouse since
    // `start`.
    void restorePointerAfterMove(Point location, bool cursorHidden, ContinuousInstant start) const;
    // The watchdog of the pointer hidden across a move's attempts: the options' own, else 4 s per attempt and
    // 100 ms, at least 10 s.
    static Duration movePointerWatchdog(const MoveOptions& options);

    // The circuit breaker that pauses automatic moves after a run of failures.
    MoveCircuitBreaker& circuitBreaker() const { return *circuitBreaker_; }
    // The permit every synthetic event of a move or a click takes.
    SimpleSemaphore& eventSemaphore() const { return *eventSemaphore_; }
    // The items that failed to answer moves and clicks, which the clicks and the layout's moves record in too.
    MenuBarItemFailureLedger& failureLedger() const { return *failureLedger_; }

    // The stamps of the last moves: every move's transport stamps the last move's events.
    const ObservedProperty<std::optional<ContinuousInstant>>& lastMoveOperationTimestamp() const override;
    const ObservedProperty<std::optional<ContinuousInstant>>& lastUserMoveOperationTimestamp() const override;
    // The person has just moved an item by hand (a drag in the bar, a drop in the layout editor): both stamps now.
    void recordUserMove();
    // Stands the last move's stamp at `stamp` without a move, for tests whose case is a move at a given time.
    void setLastMoveForTesting(std::optional<ContinuousInstant> stamp);

    // Learned per-item operation time-outs (MoveEngine+OperationTimeouts.cpp), in memory only.
    //
    // The item's learned move time-out, else 350 ms for Control Center's "BentoBox…" items, else 250 ms.
    Duration moveOperationTimeout(const MenuBarItemTag& tag) const;
    // Takes a longer reported span at once and halves the distance to a shorter one, within 75 ms to 1 s.
    void updateMoveOperationTimeout(Duration reported, const MenuBarItemTag& tag);
    // 500 ms for the namespaces of applications known to answer clicks slowly, else 350 ms.
    static Duration defaultClickOperationTimeout(const MenuBarItemTag::Namespace& namespace_);
    // The item's learned click time-out, else its namespace's default.
    Duration clickOperationTimeout(const MenuBarItemTag& tag) const;
    // Learns the mean of the measurement and the current time-out, within 200 ms to 1 s, and logs it.
    void updateClickOperationTimeout(Duration measured, const MenuBarItem& item);
    // Forgets the time-outs of items a cache pass no longer found.
    void pruneOperationTimeouts(const std::unordered_set<MenuBarItemTag>& presentTags);
    // What has been learned, by item.
    const std::unordered_map<MenuBarItemTag, Duration>& learnedMoveTimeouts() const { return moveOperationTimeouts_; }
    const std::unordered_map<MenuBarItemTag, Duration>& learnedClickTimeouts() const {
        return clickOperationTimeouts_;
    }

    // The memory of moves the system refused (MenuBarItemMovePolicy.cpp), by the item's tag identifier: a
    // refusal is remembered from when it was recorded until the item's next successful move.
    void recordMacOSRefusal(const MenuBarItem& item);
    void clearMacOSRefusal(const MenuBarItem& item);
    const std::map<std::string, ContinuousInstant>& macOSRefusals() const { return macOSRefusedMoves_; }
    // Forgets the refusals whose cool-down has passed; the identifiers of those left.
    std::set<std::string> retainRecentMacOSRefusals();

    // Move transport (MoveEngine+Transport.cpp): one attempt at moving another application's item, the attempt
    // loop's only way to post a move.
    //
    // Takes the event semaphore (at most min(remaining budget, 3.5 s)), reads and checks the item and the
    // destination's item afresh, refuses a target process that is gone (`cannotComplete`, the pointer untouched)
    // or unresponsive (`ownerUnresponsive`), moves the pointer to the press point and hides it (not during a bulk
    // apply), reads and checks both again and chooses the strategy from that reading, then arms a
    // `PressReleaseGuard` and posts a Command-press on the item's window and a release at the destination, as a
    // teleport or a faithful drag, each event a `move` round trip bounded by the per-item time-out D and the
    // budget. `anchorAtSource` presses the item's centre (`sourceAnchoredTeleport`) unless the strategy is a
    // faithful drag. A failure after the arming posts a fallback release, releases a press still unreleased at
    // once, and raises the learned time-out with 1.5 × D. Throws `EventError`, `MoveDeadlineExceeded` (the
    // budget is spent; thrown before anything is held when it is spent at entry) and passes a cancellation on;
    // `moveTimedOut` when the guard had to release the press or the budget ran out after the arming. Every exit
    // gives the semaphore back from a task of its own; every exit past the first reading also shows the pointer
    // it hid and stamps the last move's time. Does not judge the landing: the result says which strategy ran,
    // with which D, and whether the item ended where it started. Main actor.
    Task<MoveTransportResult> postMoveEvents(MenuBarItem item, MoveDestination destination, DisplayID display,
                                             MoveTransactionBudget budget, bool anchorAtSource);

    // Move geometry (MoveEngine+Geometry.cpp). Nothing is cached: every call reads the window server.
    //
    // The item and the destination's item read afresh and found again by window, owner, source process and tag,
    // in a snapshot of the fresh copies and the hidden dividers, or with `fullEnumeration` of the display's
    // active-Space items with the fresh copies laid over them. Throws `missingItemBounds` or
    // `missingDestinationBounds` for a window that is gone, `moveSuperseded` for a moving item whose window now
    // shows another (or more than one), `staleDestination` for such a destination or when both are one window.
    Task<CurrentMoveEndpoints> currentMoveEndpoints(MenuBarItem item, MenuBarItem target, DisplayID display,
                                                    bool fullEnumeration);
    // Whether the item stands right beside the destination's item in a full reading of the bar.
    Task<bool> isItemAtDestination(MenuBarItem item, MoveDestination destination, DisplayID display);
    // The positions of the two windows in the snapshot ordered by left edge, other items parked at x = -1 left
    // out; none when either window is there other than once, they are one window, or another item shares
    // either's left edge exactly.
    static std::optional<std::pair<std::size_t, std::size_t>> snapshotOrderIndices(
        const std::vector<MenuBarItem>& snapshot, WindowID sourceWindow, WindowID targetWindow);
    // Whether the item stands beside the destination's item by order in the endpoints' reading; never while the
    // item itself is parked at x = -1.
    static bool isInPlace(const CurrentMoveEndpoints& endpoints, const MoveDestination& destination);
    // Where each endpoint lies: on the move's display, or in the band left of the hidden dividers. Anything else
    // is logged as stale or cross-display and throws `staleDestination` with the moving item.
    std::pair<MoveEndpointPlacement, MoveEndpointPlacement> validateMoveGeometry(const MenuBarItem& source,
                                                                                 const MenuBarItem& target,
                                                                                 const std::vector<MenuBarItem>& snapshot,
                                                                                 DisplayID display) const;
    // The drop point beside the target, as both the press and the release point: its near edge, one point
    // further for a divider, at its top edge (its middle when it is parked left of the display).
    std::pair<Point, Point> movePoints(const MenuBarItem& item, const MoveDestination& destination, DisplayID display,
                                       Rect itemBounds, Rect targetBounds) const;
    // Parked endpoints teleport; a path starting or ending off the display or within 2 points of a notch is
    // unsafe, one across the notch teleports around it; "faithfulDragMoves" or a Control Center slot no
    // process is known for drags faithfully, never a divider; the rest teleport.
    MoveStrategy chooseMoveStrategy(const MenuBarItem& item, MoveEndpointPlacement sourcePlacement,
                                    MoveEndpointPlacement targetPlacement, DisplayID display, Rect itemBounds,
                                    double endX) const;
    // Whether none of the rectangles holds the destination item's left edge at its vertical middle.
    static bool isDestinationClear(std::span<const Rect> rectangles, const MoveDestination& destination);

    // Round trips of a move (MoveEngine+RoundTrips.cpp).
    //
    // The time limit of one step: min(remaining / divisor, limit); throws `MoveDeadlineExceeded`, before anything
    // is posted or polled, when nothing is left or that limit is not positive.
    static Duration stepTimeout(const MoveTransactionBudget& budget, std::int64_t divisor, Duration limit);
    // One event of a move as a `move` round trip (see postEvent), `passes` times.
    Task<void> postMoveStep(Event event, MenuBarItem item, Duration timeout, std::int64_t passes);
    // The first origin of the item's window other than `origin`, polled every 10 ms off the main thread with the
    // pointer hidden. Throws `missingItemBounds` when the window is gone, `itemResponseTimeout` when `timeout`
    // passes first, `cannotComplete` for anything else.
    Task<Point> waitForItemResponse(MenuBarItem item, Duration timeout, Point origin);


    // Event posting (MoveEngine+EventPosting.cpp, +EventContinuationTaps.cpp, +EventSources.cpp).
    //
    // Sends `event` to the item's target process `count` times and returns once it has come back through the
    // taps: an entry marker goes to the process first and the event follows it through the session, then an exit
    // marker; the caller's next event goes out only after this one was seen. The pointer is hidden meanwhile.
    // Throws only `EventError`: `eventOperationTimeout` when the exit marker is not back within `timeout` ×
    // `count`, `eventWindowMismatch` from the wrong-window check, `cannotComplete` for any other failure.
    // Cancelling the caller does not cut the cycle short. Main actor.
    Task<void> postEvent(Event event, MenuBarItem item, EventContinuationKind kind, Duration timeout,
                         std::int64_t count);
    // The waiting step of one delivery cycle on taps whose slot it holds: arms them off the main thread, posts the
    // entry marker and waits for the exit marker, the error a tap reports, or cancellation. However it ends it
    // gives the slot back and stops the taps when `keepTaps` (a transaction's), else invalidates them.
    Task<void> awaitEventContinuation(std::shared_ptr<const EventContinuationContext> context,
                                      std::shared_ptr<EventContinuationCells> cells,
                                      std::shared_ptr<EventContinuationTaps> eventTaps, bool keepTaps);
    // The taps a cycle runs on, their slot claimed for it: inside a move transaction the transaction's own, made
    // at its first cycle and made again only for another process; otherwise (a click, or while another cycle holds
    // the transaction's) a set of its own.
    std::shared_ptr<EventContinuationTaps> claimTapsForCycle(EventContinuationKind kind,
                                                             const EventContinuationSlot::Cycle& cycle);
    // Invalidates the transaction's taps; the next transaction makes its own.
    void endTransactionTaps();
    // The item's window owner, or its source process when "postMoveEventsToWindowOwner" is false.
    static ProcessID eventTargetPID(const MenuBarItem& item, const UserDefaults& defaults);
    // The process-wide source of the state, made on first use; throws `invalidEventSource` when it cannot be.
    static EventSource makeEventSource(EventSystem& events, EventSourceStateID stateID);
    // An echo of the context's event (same field 42) that came back with other window fields.
    static bool isStrayEcho(const Event& event, const EventContinuationContext& context);

    // Input pauses and move pacing (MoveEngine+InputPause.cpp).
    enum class InputPauseWaitResult { paused, timedOut, superseded };
    // Whether the person's input has paused for longer than `threshold`: no modifier key held, no mouse movement
    // and no scrolling within it, and no mouse button 0 to 31 down, asked in that order of the combined session.
    static bool isUserInputIdle(EventSystem& events, Duration threshold);
    // Whether Shift, Control, Option or Command is held in the combined session.
    static bool isModifierKeyHeld(EventSystem& events);
    // Whether the person moved, scrolled, pressed, released or dragged the mouse within `elapsed`, by the HID
    // system's times since each such event.
    static bool hasPointerInputSince(EventSystem& events, Duration elapsed);
    // Polls every 50 ms, off the main thread, until input has paused for `requiredPause` (else for
    // "inputPauseThresholdMs"), `shouldProceed` (asked on the main actor first in each poll) says no, or `timeout`
    // has passed (looked at only after a failed idle test). Throws `cannotComplete` when interrupted.
    Task<InputPauseWaitResult> waitForUserInputPause(std::optional<Duration> requiredPause,
                                                     std::optional<Duration> timeout,
                                                     std::function<bool()> shouldProceed);
    // How long a move must still wait to keep 25 ms after the last one; zero when none was made.
    Task<Duration> timeUntilNextMoveAllowed() const;
    // Sleeps for `duration`; true when cancellation cut the sleep short.
    static Task<bool> sleepReportingCancellation(Duration duration);
    // Whether a bulk layout apply may start now: once input has paused for "bulkApplyIdleThresholdMs" (true at
    // once when that is 0 or less), polling every 50 ms for at most "bulkApplyIdleWaitCapMs"; false at the cap or
    // when cancelled.
    Task<bool> waitForBulkApplyIdleGate();
    // "inputPauseThresholdMs": negative as 0, missing or not a number as 50 ms.
    Duration inputPauseThreshold() const;

private:
    // The pair a transaction moves as its first reading found them: the windows, owners, source processes and
    // tags every later reading is checked against.
    struct SettledMovePair {
        MenuBarItem source;
        MenuBarItem target;
    };
    // The endpoints from fresh records of the settled pair's windows, each item rebuilt with the source process
    // settled for it: no reading after the first asks the item service, and a full one takes the pair's records
    // from its enumeration (see currentMoveEndpoints).
    Task<CurrentMoveEndpoints> settledMoveEndpoints(SettledMovePair pair, MenuBarItem item, MenuBarItem target,
                                                    DisplayID display, bool fullEnumeration);
    // A window's record as one reading found it, if it did.
    using WindowRecordLookup = std::function<std::optional<WindowInfo>(WindowID)>;
    // The settled pair rebuilt from the records `record` finds for their windows; a window without one is left out.
    std::vector<MenuBarItem> settledCopies(const SettledMovePair& pair, const WindowRecordLookup& record);
    // The records of `windows`, each window once, read from the window server in one call.
    WindowRecordLookup recordsReadAtOnce(std::vector<WindowID> windows) const;
    // The display's active-Space items without the system's status-item clones, with every window's record.
    Task<MenuBarItem::EnumerationSnapshot> activeSpaceEnumeration(DisplayID display);
    // The fresh copies with the hidden dividers among `anchors` the copies do not already hold.
    static std::vector<MenuBarItem> withMoveAnchors(std::vector<MenuBarItem> fresh, std::vector<MenuBarItem> anchors);
    // The stages of a move transaction.
    struct MovePointer {
        Point location{};
        bool cursorHidden = false;
        ContinuousInstant start{};
    };
    struct MoveAttemptReport {
        bool foundInPlace = false;
        MoveAttemptOutcome outcome = MoveAttemptOutcome::landed();
        MoveStrategy strategy = MoveStrategy::teleport;
        std::exception_ptr error;
    };
    void applyCircuitBreakerGate(const MenuBarItem& item, const MoveOptions& options) const;
    Task<void> runAdmittedMove(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                               bool skipInputPause, MoveOptions options, MoveTransactionBudget budget);
    // The error the caller sees: a spent budget as `moveTimedOut`, admission that ran out as `moveEngineBusy`.
    std::exception_ptr mappedMoveError(const std::exception_ptr& failure, const MenuBarItem& item,
                                       const MoveTransactionBudget& budget) const;
    Task<void> moveHoldingGate(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                               MoveOptions options);
    static void throwIfSuperseded(const MenuBarItem& item, const MoveOptions& options);
    Task<void> waitWhileAnyItemMenuIsOpen(MenuBarItem item, MoveOptions options, MoveTransactionBudget budget);
    void checkBlockedItem(const MenuBarItem& item, const MoveDestination& destination) const;
    Task<void> runMoveAttempts(MenuBarItem item, MoveDestination destination, DisplayID displayID, MoveOptions options,
                               MoveTransactionBudget budget, SettledMovePair pair, CurrentMoveEndpoints firstEndpoints,
                               InputSuspended inputSuspended);
    // The first attempt starts from the transaction's own full reading, `firstEndpoints`; every later one reads
    // afresh.
    Task<void> repeatMoveAttempts(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                  MoveOptions options, MoveTransactionBudget budget, SettledMovePair pair,
                                  CurrentMoveEndpoints firstEndpoints);
    Task<MoveAttemptReport> makeMoveAttempt(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                            MoveTransactionBudget budget, const MoveAttemptState& state,
                                            const MoveAttemptContext& context, SettledMovePair pair,
                                            std::optional<CurrentMoveEndpoints> reading);
    // Sleeps, within the budget, until the spacing after the last move's events has passed.
    Task<void> waitForMoveSpacing(MoveTransactionBudget budget);
    // The verdict of a move given up: a late landing confirmed, else the bookkeeping, the verdict line and the error.
    Task<void> finishAbandonedMove(MoveAbandonReason reason, MenuBarItem item, MoveDestination destination,
                                   DisplayID displayID, std::int64_t attempts, MoveTransactionBudget budget,
                                   std::exception_ptr error);
    Task<bool> confirmLateLanding(MenuBarItem item, MoveDestination destination, DisplayID displayID,
                                  MoveTransactionBudget budget);
    void recordMoveSuccess(const MenuBarItem& item);
    MovePointer hidePointerForMove(const MoveOptions& options, const MoveTransactionBudget& budget);
    // After a move beside the always-hidden divider that left the item blocked, moves it right of the hidden
    // divider, inside the running transaction. Only logs; never throws.
    Task<void> recoverStuckItemAfterMove(MenuBarItem item, MoveDestination destination, DisplayID displayID);
    void logInputPauseNotReached(const MenuBarItem& item, Duration limit) const;

    // The move transport's steps (MoveEngine+Transport.cpp).
    class MoveTransportExit;
    struct CheckedMoveGeometry;
    struct MoveTransportPlan;
    // One attempt's transport (see postMoveEvents) for a pair a transaction settled, from the attempt's reading;
    // without them, from a first reading of its own.
    Task<MoveTransportResult> transportMove(MenuBarItem item, MoveDestination destination, DisplayID display,
                                            MoveTransactionBudget budget, bool anchorAtSource,
                                            std::optional<SettledMovePair> settled,
                                            std::optional<CurrentMoveEndpoints> reading);
    CheckedMoveGeometry checkedMoveGeometry(CurrentMoveEndpoints endpoints, const MoveDestination& destination,
                                            DisplayID display) const;
    void checkMoveTarget(ProcessID pid, const MenuBarItem& item) const;
    static std::pair<Point, MoveStrategy> pressPlan(MoveStrategy strategy, bool anchorAtSource,
                                                    const Rect& sourceBounds, Point drop);
    static Duration pressReleaseGuardDeadline(Duration operationTimeout, const MoveTransactionBudget& budget);
    Task<Point> performTeleport(const MoveTransportPlan& plan);
    // The faithful drag (MoveEngine+FaithfulDrag.cpp): plays the steps of a gesture as a person's Command-drag
    // does, reading and checking both endpoints of the pair before every step after the press, waits for the item
    // to follow, and releases at the destination's current drop x on the item's top edge, confirming the
    // context's guard. The item's origin after the release. Throws `EventError` and `MoveDeadlineExceeded`.
    Task<Point> performFaithfulDrag(std::vector<MoveGesture::Step> steps, FaithfulDragContext context,
                                    Duration stepLimit, MoveDestination destination, DisplayID display,
                                    MoveTransactionBudget budget, SettledMovePair pair);
    Task<void> unwindMoveAttempt(const MoveTransportPlan& plan, const Event& preparedRelease,
                                 std::exception_ptr failure);
    // The hidden and always-hidden dividers' windows, those that are known.
    std::vector<WindowID> moveAnchorWindows() const;
    // The dividers on `windows` as items, from the records `record` finds for them.
    std::vector<MenuBarItem> moveAnchorControlItems(const std::vector<WindowID>& windows,
                                                    const WindowRecordLookup& record) const;

    // Taps for cycles of `first`'s process in list order, all off, watching `eventTypes`: the stray-echo discard
    // tap (unless "discardStrayMoveEvents" is false, and only when the system made it), "EventTap 1", "EventTap 2"
    // and, for a move, "EventTap 3". Their callbacks act for the cycle in the set's slot.
    EventContinuationTaps makeEventContinuationTaps(EventContinuationKind kind, const EventContinuationContext& first,
                                                    std::vector<EventType> eventTypes) const;
    // The wrong-window check of "EventTap 2": a WARNING line and, with "failFastOnEventWindowMismatch", the
    // cycle's end with `eventWindowMismatch`. Touches no engine: the tap may call it after the engine went.
    static void checkEventWindow(const DiagLog& log, const UserDefaults& defaults, const Event& event,
                                 const EventContinuationContext& context, EventContinuationCells& cells);

    Platform& platform_;
    MenuBarItemReader& reader_;
    UserDefaults& defaults_;
    const DiagLog log_;
    const std::unique_ptr<SimpleSemaphore> eventSemaphore_;
    const std::unique_ptr<MenuBarItemFailureLedger> failureLedger_;
    ObservedProperty<std::optional<ContinuousInstant>> lastMoveOperationTimestamp_{std::nullopt};
    ObservedProperty<std::optional<ContinuousInstant>> lastUserMoveOperationTimestamp_{std::nullopt};
    const Dependencies hooks_;

    // One move transaction at a time.
    SimpleSemaphore moveGate_{1};
    // Bound to true while a transaction holds this engine's gate, for it and everything it awaits; another
    // engine's transaction holds none of this one's.
    const TaskLocal<bool> isHoldingMoveGate_{false};
    // The event taps of the transaction that holds the gate, made at its first delivery cycle.
    std::shared_ptr<EventContinuationTaps> transactionTaps_;
    const std::unique_ptr<MoveCircuitBreaker> circuitBreaker_;
    std::unordered_map<MenuBarItemTag, Duration> moveOperationTimeouts_;
    std::unordered_map<MenuBarItemTag, Duration> clickOperationTimeouts_;
    std::map<std::string, ContinuousInstant> macOSRefusedMoves_;

    // The permits given back after an attempt; those left when the engine goes are cancelled.
    TaskSet tasks_;
};

}  // namespace vell
