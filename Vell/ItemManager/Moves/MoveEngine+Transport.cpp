/*
 * Carries out one attempt at a move by posting mouse events: it takes the event semaphore, reads
 * and checks the geometry, prepares the pointer, then presses and releases. The geometry is read
 * again before the press, and in a teleport once more before the release, as the bar may shift in
 * between. transportMove drives performFaithfulDrag or performTeleport, and a failure there goes
 * through unwindMoveAttempt. A PressReleaseGuard armed before the press is there to bring the
 * button up if the planned release does not, and MoveTransportExit returns the permit and restores
 * the pointer.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/EventPosting.h"
#include "Vell/ItemManager/Moves/PressReleaseGuard.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>

namespace vell {

namespace {

// An upper bound; the remaining budget counts when it is smaller. With 5 s left the wait is at
// most 3.5 s, with 1 s left at most 1 s.
constexpr Duration kSemaphoreWaitCap = std::chrono::milliseconds(3500);
constexpr Duration kMovePointerSettle = std::chrono::milliseconds(20);
constexpr Duration kFallbackReleaseLimit = std::chrono::milliseconds(100);
constexpr Duration kGuardDeadlineFloor = std::chrono::milliseconds(1500);
constexpr Duration kGuardDeadlineCeiling = std::chrono::seconds(3);
constexpr int kFaithfulDragSteps = 3;

std::string pointText(Point point) { return "(" + doubleDescription(point.x) + "," + doubleDescription(point.y) + ")"; }

Task<void> signalWhileAlive(SimpleSemaphore& semaphore) {
    if (isTaskCancelled()) co_return;
    co_await semaphore.signal();
}

// The strategies whose release lands on the moving item's own window rather than the destination's.
bool releasesOnSource(MoveStrategy strategy) {
    return strategy == MoveStrategy::sourceAnchoredTeleport || strategy == MoveStrategy::faithfulDrag;
}

}  // namespace

// What an attempt undoes however it ends: the semaphore always; once the pointer was prepared, the pointer
// shown again and the time of the move stamped as well.
class MoveEngine::MoveTransportExit {
public:
    // Has to be built after the permit is taken and not before: the destructor gives a permit back
    // without asking whether one was taken.
    explicit MoveTransportExit(MoveEngine& engine) : engine_(engine) {}
    ~MoveTransportExit() {
        if (isFull_) {
            if (hidPointer_) MouseHelpers::showCursor();
            engine_.lastMoveOperationTimestamp_.set(ContinuousClock::now());
        }
        // A task of its own: the permit comes back a moment after the attempt has returned or thrown.
        engine_.tasks_.add(startTask(RunLoop::main(), signalWhileAlive(*engine_.eventSemaphore_)));
    }
    // A copy would give the permit back twice.
    MoveTransportExit(const MoveTransportExit&) = delete;
    MoveTransportExit& operator=(const MoveTransportExit&) = delete;

    void becomeFull() { isFull_ = true; }
    void pointerHidden() { hidPointer_ = true; }

private:
    MoveEngine& engine_;
    bool isFull_ = false;
    // Set only when this attempt hid the pointer, so that hiding and showing stay paired; during a
    // bulk apply it stays false.
    bool hidPointer_ = false;
};

// One attempt's geometry as read and checked: the endpoints, their placements and the planned drop point.
struct MoveEngine::CheckedMoveGeometry {
    CurrentMoveEndpoints endpoints;
    MoveEndpointPlacement sourcePlacement;
    MoveEndpointPlacement targetPlacement;
    Point drop;
    MoveStrategy strategy;
};

// Everything the events of one attempt are made from, and the guard of its press.
struct MoveEngine::MoveTransportPlan {
    MenuBarItem item;
    MoveDestination destination;
    DisplayID display;
    MoveTransactionBudget budget;
    SettledMovePair pair;
    Duration operationTimeout;
    MoveStrategy strategy;
    CheckedMoveGeometry geometry;
    EventSource eventSource;
    Event press;
    std::shared_ptr<PressReleaseGuard> releaseGuard;
};

// Validates first, then plans the drop from the target as just read rather than the one in the
// caller's destination, whose bounds may be out of date. Only the side is taken from the
// destination.
MoveEngine::CheckedMoveGeometry MoveEngine::checkedMoveGeometry(CurrentMoveEndpoints endpoints,
                                                                const MoveDestination& destination,
                                                                DisplayID display) const {
    const auto [sourcePlacement, targetPlacement] =
        validateMoveGeometry(endpoints.source, endpoints.target, endpoints.snapshot, display);
    const MoveDestination fresh{destination.side, endpoints.target};
    const Point drop = movePoints(endpoints.source, fresh, display, endpoints.source.bounds, endpoints.target.bounds).second;
    const MoveStrategy strategy = chooseMoveStrategy(endpoints.source, sourcePlacement, targetPlacement, display,
                                                     endpoints.source.bounds, drop.x);
    return CheckedMoveGeometry{std::move(endpoints), sourcePlacement, targetPlacement, drop, strategy};
}

// Refuses a target process that is gone or that the window server calls unresponsive.
void MoveEngine::checkMoveTarget(ProcessID pid, const MenuBarItem& item) const {
    const std::string process = "postMoveEvents: target PID " + std::to_string(pid) + " for " + item.logDescription();
    if (platform_.workspace().processLiveness(pid) == ProcessLiveness::gone) {
        log_.error(process + " is dead; skipping move");
        throw EventError(EventError::Kind::cannotComplete);
    }
    if (reader_.bridging().getProcessForPID(pid)) {
        log_.warning(process + " is unresponsive; skipping move");
        throw EventError(EventError::Kind::ownerUnresponsive, item);
    }
}

// Where the press goes, and the strategy that follows from it: a faithful drag presses the item's top centre, an
// attempt anchored at the source the item's centre, any other on the drop point it releases at.
std::pair<Point, MoveStrategy> MoveEngine::pressPlan(MoveStrategy strategy, bool anchorAtSource,
                                                            const Rect& sourceBounds, Point drop) {
    // For an item at x 100, y 0 that is 24 wide and 24 high, a faithful drag presses at (112, 0)
    // and an anchored attempt at (112, 12). A faithful drag ignores anchorAtSource, because it is
    // tested first.
    if (strategy == MoveStrategy::faithfulDrag) return {{sourceBounds.midX(), sourceBounds.minY()}, strategy};
    // The changed strategy also affects the release: it goes to the source's window, and with an
    // offscreen target it keeps the planned point.
    if (anchorAtSource) return {{sourceBounds.midX(), sourceBounds.midY()}, MoveStrategy::sourceAnchoredTeleport};
    return {drop, strategy};
}

// Six operation timeouts, held between 1.5 s and 3 s and then cut to the remaining budget. A
// timeout of 100 ms gives 600 ms, raised to 1.5 s; 400 ms gives 2.4 s; 600 ms gives 3.6 s, lowered
// to 3 s. With 1 s of budget left all three become 1 s. The cut comes last, so the floor cannot
// carry the deadline past the transaction's end.
Duration MoveEngine::pressReleaseGuardDeadline(Duration operationTimeout, const MoveTransactionBudget& budget) {
    budget.throwIfSpent();
    const Duration clamped = std::clamp<Duration>(operationTimeout * 6, kGuardDeadlineFloor, kGuardDeadlineCeiling);
    return std::min(clamped, budget.remaining());
}

// For callers with no earlier reading: both optionals are empty, so transportMove takes the first
// reading itself and makes the pair from it.
Task<MoveTransportResult> MoveEngine::postMoveEvents(MenuBarItem item, MoveDestination destination,
                                                             DisplayID display, MoveTransactionBudget budget,
                                                             bool anchorAtSource) {
    requireMainActor();
    auto transport = transportMove(std::move(item), std::move(destination), display, budget, anchorAtSource,
                                   std::nullopt, std::nullopt);
    co_return co_await std::move(transport);
}

// The refusals that rest on the first reading come before the pointer is touched. The second
// reading decides the press point, strategy and windows actually used; the first serves to place
// the pointer and to pick the target process.
Task<MoveTransportResult> MoveEngine::transportMove(MenuBarItem item, MoveDestination destination, DisplayID display,
                                                    MoveTransactionBudget budget, bool anchorAtSource,
                                                    std::optional<SettledMovePair> settled,
                                                    std::optional<CurrentMoveEndpoints> reading) {
    budget.throwIfSpent();
    try {
        auto admission = eventSemaphore_->waitWithTimeout(std::min(budget.remaining(), kSemaphoreWaitCap));
        co_await std::move(admission);
    } catch (const SimpleSemaphore::TimeoutError&) {
        log_.error("eventSemaphore timed out while moving " + item.logDescription() +
                   "; preserving the transaction deadline");
        throw EventError(EventError::Kind::cannotComplete);
    }
    MoveTransportExit exit(*this);

    if (!reading) {
        auto firstReading = currentMoveEndpoints(item, destination.item, display, false);
        reading = co_await std::move(firstReading);
    }
    const SettledMovePair pair = settled.value_or(SettledMovePair{reading->source, reading->target});
    const CheckedMoveGeometry first = checkedMoveGeometry(std::move(*reading), destination, display);
    const ProcessID targetPID = eventTargetPID(first.endpoints.source, defaults_);
    checkMoveTarget(targetPID, item);
    if (first.strategy == MoveStrategy::unsafePath) throw EventError(EventError::Kind::unsafeMovePath, item);
    const Point firstPress = pressPlan(first.strategy, anchorAtSource, first.endpoints.source.bounds, first.drop).first;

    // Comes before the first pointer change, so that an exception from a line below still stamps
    // the time and shows a pointer that was hidden.
    exit.becomeFull();
    lastMoveOperationTimestamp_.set(ContinuousClock::now());
    // The pointer is moved, and given 20 ms to settle, only when the target is on the display;
    // otherwise it stays where it is.
    const bool warped = first.targetPlacement == MoveEndpointPlacement::onDisplay;
    if (warped) MouseHelpers::warpCursor(firstPress);
    if (!hooks_.isBulkApplyInProgress()) {
        MouseHelpers::hideCursor();
        exit.pointerHidden();
    }
    if (warped) co_await budget.sleepWithinBudget(kMovePointerSettle);

    auto secondReading = settledMoveEndpoints(pair, item, destination.item, display, false);
    CurrentMoveEndpoints secondEndpoints = co_await std::move(secondReading);
    const CheckedMoveGeometry second = checkedMoveGeometry(std::move(secondEndpoints), destination, display);
    if (second.strategy == MoveStrategy::unsafePath) {
        log_.warning("Move transport rejected unsafe or cross-display geometry for " + item.logDescription());
        throw EventError(EventError::Kind::unsafeMovePath, item);
    }
    const MenuBarItem& source = second.endpoints.source;
    const auto [pressPoint, strategy] = pressPlan(second.strategy, anchorAtSource, source.bounds, second.drop);
    if (warped && pressPoint != firstPress) MouseHelpers::warpCursor(pressPoint);

    const EventSource eventSource = makeEventSource(platform_.events(), EventSourceStateID::hidSystem);
    // Made so that a system without it fails here; its local-event settings change nothing on this platform.
    makeEventSource(platform_.events(), EventSourceStateID::combinedSession);
    const WindowID releaseWindow = releasesOnSource(strategy) ? source.windowID : second.endpoints.target.windowID;
    EventSystem& events = platform_.events();
    // On macOS, holding Command while dragging is what rearranges menu bar items, hence the flag
    // on the press.
    const Event press =
        makeMoveEvent(events, eventSource, EventType::leftMouseDown, pressPoint, EventFlags::command, source.windowID, item);
    // Made before the press so that a release is at hand if a later step fails. The guard posts
    // it, and unwindMoveAttempt uses it as the fallback; a teleport otherwise releases with an
    // event built after its third reading.
    const Event preparedRelease =
        makeMoveEvent(events, eventSource, EventType::leftMouseUp, second.drop, EventFlags{}, releaseWindow, item);
    const Duration operationTimeout = moveOperationTimeout(source.tag);
    log_.debug("Move operation timeout: " + durationDescription(operationTimeout));
    log_.info("Move strategy: " + std::string(moveStrategyName(strategy)) + " for " + item.logDescription() +
              "; press at " + pointText(pressPoint) + ", release at " + pointText(second.drop));

    // The closure copies the release and the process ID, so firing does not depend on this
    // coroutine's frame for them; the event system is held by reference and must outlive the
    // guard. The release goes to both the session tap and the process.
    const auto releaseGuard = std::make_shared<PressReleaseGuard>(
        pressReleaseGuardDeadline(operationTimeout, budget), source, &PressReleaseGuard::scheduleOnUserInitiatedQueue,
        [&events, preparedRelease, targetPID] {
            post(events, preparedRelease, EventTapLocation::sessionEventTap());
            post(events, preparedRelease, EventTapLocation::process(targetPID));
        },
        log_);
    // Armed before the press is posted; the other way round, a stall right after the press could
    // leave the button down.
    releaseGuard->arm();

    const MoveTransportPlan plan{item,   destination, display, budget,       pair, operationTimeout, strategy,
                                 second, eventSource, press,   releaseGuard};
    // A co_await is not allowed inside a catch handler, so the failure is kept and the unwinding
    // awaited below.
    std::exception_ptr failure;
    Point finalOrigin;
    try {
        if (strategy == MoveStrategy::faithfulDrag) {
            auto drag = performFaithfulDrag(
                MoveGesture::steps(kFaithfulDragSteps, pressPoint, {second.drop.x, pressPoint.y}),
                FaithfulDragContext{source, eventSource, source.bounds.origin, press, releaseGuard}, operationTimeout,
                destination, display, budget, pair);
            finalOrigin = co_await std::move(drag);
        } else {
            auto teleport = performTeleport(plan);
            finalOrigin = co_await std::move(teleport);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The unwinding ends by throwing on every path, so the lines after this block run only
        // when the drag or teleport returned normally.
        auto unwinding = unwindMoveAttempt(plan, preparedRelease, failure);
        co_await std::move(unwinding);
    }

    // The guard can have fired without an exception reaching this point. The button may then have
    // come up by the guard's release instead of the planned one, so the move counts as timed out.
    if (releaseGuard->state() == PressReleaseGuard::State::fired) throw EventError(EventError::Kind::moveTimedOut, item);
    const Point startOrigin = source.bounds.origin;
    const bool leftAtStartingOrigin = finalOrigin == startOrigin;
    if (leftAtStartingOrigin) {
        log_.debug("Move events (" + std::string(moveStrategyName(strategy)) + ") left " + item.logDescription() +
                   " at its starting origin " + pointText(startOrigin));
    }
    co_return MoveTransportResult{operationTimeout, leftAtStartingOrigin, strategy};
}

Task<Point> MoveEngine::performTeleport(const MoveTransportPlan& plan) {
    const MoveTransactionBudget& budget = plan.budget;
    const Duration limit = plan.operationTimeout;
    const MenuBarItem& source = plan.geometry.endpoints.source;
    const Point startOrigin = source.bounds.origin;
    auto press = postMoveStep(plan.press, source, stepTimeout(budget, 1, limit), 1);
    co_await std::move(press);
    // The press alone can shift the item, so its position after the press is kept; the landing
    // wait below starts from that and not from the starting origin.
    auto lifted = waitForItemResponse(source, stepTimeout(budget, 1, limit), startOrigin);
    const Point postPressOrigin = co_await std::move(lifted);

    auto thirdReading = settledMoveEndpoints(plan.pair, plan.item, plan.destination.item, plan.display, false);
    CurrentMoveEndpoints thirdEndpoints = co_await std::move(thirdReading);
    const CheckedMoveGeometry third = checkedMoveGeometry(std::move(thirdEndpoints), plan.destination, plan.display);
    const Point planned = plan.geometry.drop;
    // Pressing can make the bar reflow, which moves the computed drop. A parked teleport, or an
    // anchored one with an offscreen target, keeps the planned point. With x 300 planned and 276
    // after the reflow, such an attempt releases at 300, another teleport at 276.
    const bool keepsPlanned = plan.strategy == MoveStrategy::parkedTeleport ||
                              (plan.strategy == MoveStrategy::sourceAnchoredTeleport &&
                               plan.geometry.targetPlacement == MoveEndpointPlacement::offscreen);
    const Point releasePoint = keepsPlanned ? planned : third.drop;
    if (releasePoint != third.drop) {
        log_.debug("Parked release kept planned point " + doubleDescription(planned.x) + " instead of reflowed " +
                   doubleDescription(third.drop.x));
    }
    const WindowID releaseWindow =
        releasesOnSource(plan.strategy) ? third.endpoints.source.windowID : third.endpoints.target.windowID;
    Event release = makeMoveEvent(platform_.events(), plan.eventSource, EventType::leftMouseUp, releasePoint, EventFlags{},
                                  releaseWindow, source);
    auto releasing = postMoveStep(std::move(release), source, stepTimeout(budget, 2, limit), 2);
    co_await std::move(releasing);
    // Stands before confirmRelease: if the budget is gone, the guard is left unconfirmed and the
    // unwinding still sees to the release.
    budget.throwIfSpent();
    plan.releaseGuard->confirmRelease();
    auto landing = waitForItemResponse(source, stepTimeout(budget, 1, limit), postPressOrigin);
    const Point finalOrigin = co_await std::move(landing);
    // A landing read after the budget ran out is reported as a failure, whatever the origin.
    budget.throwIfSpent();
    co_return finalOrigin;
}

Task<void> MoveEngine::unwindMoveAttempt(const MoveTransportPlan& plan, const Event& preparedRelease,
                                                 std::exception_ptr failure) {
    const MoveTransactionBudget& budget = plan.budget;
    const MenuBarItem& source = plan.geometry.endpoints.source;
    if (budget.remaining() <= Duration::zero()) failure = std::make_exception_ptr(MoveDeadlineExceeded());
    // An armed guard means no release has been confirmed yet. With the budget spent, the fallback
    // and its wait are skipped and releaseNow below takes over.
    if (plan.releaseGuard->state() == PressReleaseGuard::State::armed && budget.remaining() > Duration::zero()) {
        log_.warning("Move events failed, posting fallback");
        std::exception_ptr fallbackFailure;
        try {
            auto fallback = postMoveStep(preparedRelease, source, stepTimeout(budget, 2, kFallbackReleaseLimit), 2);
            co_await std::move(fallback);
        } catch (...) {
            fallbackFailure = std::current_exception();
        }
        // Confirmed only when the fallback went through in time; otherwise the guard remains
        // responsible for the release.
        if (!fallbackFailure && budget.remaining() > Duration::zero()) plan.releaseGuard->confirmRelease();
        if (fallbackFailure) log_.error("Fallback failed with error: " + errorDescription(fallbackFailure));
    }
    // A press still unreleased is released now, not at the guard's deadline, which the next attempt's press
    // could come before.
    const PressReleaseGuard::State state = plan.releaseGuard->state();
    // The state was read before this call, so a release made here is not mistaken for the guard
    // having fired on its own.
    plan.releaseGuard->releaseNow();
    // Asks for half as much time again for this item's tag: after a failure at 200 ms, 300 ms is
    // passed on.
    updateMoveOperationTimeout(plan.operationTimeout + plan.operationTimeout / 2, source.tag);
    if (state == PressReleaseGuard::State::fired || budget.remaining() <= Duration::zero()) {
        throw EventError(EventError::Kind::moveTimedOut, plan.item);
    }
    std::rethrow_exception(failure);
}

}  // namespace vell
