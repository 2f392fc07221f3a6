/*
 * Runs a menu bar item move as a transaction: move() checks the circuit breaker, waits for the
 * user's input to pause, takes the move gate and then calls itself through runAdmittedMove. The
 * flag isHoldingMoveGate_, set for that inner call, sends it to moveHoldingGate, which refuses
 * unsuitable items, waits out open menus, reads the endpoints, suspends input and hands over to
 * runMoveAttempts. Afterwards the outer call ends the taps, starts the gate's release and maps a
 * failure to the error its caller sees.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Platform.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/Foundation/SimpleSemaphore.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "Vell/ItemManager/Moves/MoveGeometry.h"
#include "Vell/ItemManager/Moves/MoveTransactionBudget.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>

namespace vell {

namespace {

constexpr Duration kMenuOpenPollInterval = std::chrono::milliseconds(250);
constexpr int kMenuOpenPolls = 20;

// Holds the gate by reference, so the gate must outlive the task; move() files the task in tasks_
// of the same engine.
Task<void> releasingMoveGate(SimpleSemaphore& gate) {
    co_await hopTo(RunLoop::main());
    co_await gate.signal();
}

std::string sourcePIDText(const MenuBarItem& item) {
    return item.sourcePID ? std::to_string(*item.sourcePID) : "nil";
}

// Feeds the log text only; the refusal itself rests on item.isMovable(). The last answer covers an
// item refused although neither test above it matches.
std::string_view immovableReason(const MenuBarItem& item) {
    if (!item.tag.isMovable()) return "static immovable system item";
    if (item.tag.isControlCenterGenericItem() && !item.sourcePID) {
        return "Control Center generic slot with unresolved source PID; owning app unknown this cycle";
    }
    return "isMovable false with no named gate";
}

// The given display, else that of the screen with the active menu bar, else of the main screen, else the window
// server's active menu-bar display.
DisplayID moveDisplay(Platform& platform, const Bridging& bridging, std::optional<DisplayID> given) {
    if (given) return *given;
    if (const auto active = ScreenGeometry::screenWithActiveMenuBar()) return ScreenGeometry::displayID(*active);
    if (const auto main = platform.screens().mainScreen()) return ScreenGeometry::displayID(*main);
    // Falls back to the main display itself.
    return bridging.getActiveMenuBarDisplayID();
}

}  // namespace

Task<void> MoveEngine::move(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                                    bool skipInputPause, MoveOptions options) {
    requireMainActor();
    // True when this call runs inside a transaction that already has the gate. Waiting for it
    // again would block on a permit the caller itself holds.
    if (isHoldingMoveGate_.get()) {
        co_await moveHoldingGate(std::move(item), std::move(destination), displayID, std::move(options));
        co_return;
    }
    const MoveTransactionBudget budget = MoveTransactionBudget::current().value_or(MoveTransactionBudget::startingNow());
    // Stands outside the try block: a breaker refusal reaches the caller unmapped, and there is no
    // gate to give back yet.
    applyCircuitBreakerGate(item, options);
    std::exception_ptr failure;
    // Tells a failure before the gate was taken from one after it; giving back a permit that was
    // never taken would let in one transaction too many.
    bool admitted = false;
    try {
        co_await waitForInputPauseWithinBudget(item, options, skipInputPause, budget);
        const Duration admissionLimit = budget.admissionWaitLimit();
        co_await moveGate_.waitWithTimeout(admissionLimit);
        admitted = true;
        auto admittedMove = runAdmittedMove(item, destination, displayID, skipInputPause, options, budget);
        // Binding the budget lets MoveTransactionBudget::current() find it inside the inner move,
        // and the true flag keeps that move from waiting for the gate.
        auto bindingBudget = budget.bindingCurrent(std::move(admittedMove));
        co_await isHoldingMoveGate_.withValue(true, std::move(bindingBudget));
    } catch (...) {
        failure = std::current_exception();
    }
    if (admitted) {
        endTransactionTaps();
        // Called after success and failure alike, and before the release is started, so the
        // callback still runs under the gate.
        if (options.didFinishWhileHoldingGate) options.didFinishWhileHoldingGate();
        // Released from a task of its own, so the next transaction may be admitted after this one has returned.
        tasks_.add(startTask(RunLoop::main(), releasingMoveGate(moveGate_)));
    }
    if (failure) std::rethrow_exception(mappedMoveError(failure, item, budget));
    // Reached on success alone; a user's move that fails does not clear the breaker here.
    if (options.isUserInitiated) circuitBreaker_->clearByUserMove();
}

Task<std::int64_t> MoveEngine::moveGatePermits() {
    requireMainActor();
    co_return co_await moveGate_.value();
}

// The comparison is strict, so at the very instant openUntil names, the breaker no longer blocks.
// While it is open an automatic move ends as superseded, whereas a user's move goes on.
void MoveEngine::applyCircuitBreakerGate(const MenuBarItem& item, const MoveOptions& options) const {
    const auto& openUntil = circuitBreaker_->openUntil();
    if (!openUntil || !(circuitBreaker_->now() < *openUntil)) return;
    if (!options.isUserInitiated) {
        log_.debug("Move circuit breaker open; skipping automatic move of " + item.logDescription());
        throw EventError::moveSuperseded(item);
    }
    log_.info("Move circuit breaker open; allowing the user's move of " + item.logDescription());
}

// Calls move() again with the input wait switched off; the gate flag set by the caller sends that
// call straight to moveHoldingGate.
Task<void> MoveEngine::runAdmittedMove(MenuBarItem item, MoveDestination destination,
                                               std::optional<DisplayID> displayID, bool skipInputPause,
                                               MoveOptions options, MoveTransactionBudget budget) {
    // Admission may have outlasted the pause the wait saw.
    if (!skipInputPause && !isUserInputIdle(platform_.events(), inputPauseThreshold())) {
        throw EventError(EventError::Kind::cannotComplete);
    }
    budget.throwIfSpent();
    co_await move(std::move(item), std::move(destination), displayID, true, std::move(options));
}

// A spent budget outranks the original failure: with 0 ms left an itemNotMovable error comes back
// as moveTimedOut, with 200 ms left it comes back unchanged. A timeout of the event semaphore does
// not arrive here as such, because transportMove has already turned it into cannotComplete.
std::exception_ptr MoveEngine::mappedMoveError(const std::exception_ptr& failure, const MenuBarItem& item,
                                                       const MoveTransactionBudget& budget) const {
    const bool isSpent = budget.remaining() <= Duration::zero();
    const auto timedOut = [&] { return std::make_exception_ptr(EventError(EventError::Kind::moveTimedOut, item)); };
    try {
        std::rethrow_exception(failure);
    } catch (const MoveDeadlineExceeded&) {
        return timedOut();
    } catch (const SimpleSemaphore::TimeoutError&) {
        if (isSpent) return timedOut();
        log_.error("move: another move held the bar until admission timed out for " + item.logDescription());
        return std::make_exception_ptr(EventError(EventError::Kind::moveEngineBusy, item));
    } catch (...) {
        return isSpent ? timedOut() : failure;
    }
}

Task<void> MoveEngine::moveHoldingGate(MenuBarItem item, MoveDestination destination,
                                               std::optional<DisplayID> displayID, MoveOptions options) {
    // A nested move shares the budget of the transaction it runs in.
    const MoveTransactionBudget budget = MoveTransactionBudget::current().value_or(MoveTransactionBudget::startingNow());
    if (options.shouldBegin && !options.shouldBegin()) throw EventError::moveSuperseded(item);
    // A clone ends as a success with nothing moved, so the caller sees no error.
    if (item.tag.title == MenuBarItemTag::systemCloneTitle) {
        log_.warning("Skipping move for " + item.logDescription() + " - system status item clone");
        co_return;
    }
    if (!item.isMovable()) {
        log_.warning("move: refusing " + item.logDescription() + ": " + std::string(immovableReason(item)) +
                     "; uniqueIdentifier=" + item.tag.tagIdentifier() + ", sourcePID=" + sourcePIDText(item));
        throw EventError(EventError::Kind::itemNotMovable, item);
    }
    InputSuspension* const input = hooks_.inputSuspension();
    if (!input) {
        log_.error("move: no appState; cannot move " + item.logDescription());
        throw EventError(EventError::Kind::cannotComplete);
    }
    throwIfSuperseded(item, options);
    co_await waitWhileAnyItemMenuIsOpen(item, options, budget);
    checkBlockedItem(item, destination);
    const DisplayID display = moveDisplay(platform_, reader_.bridging(), displayID);
    // This first reading fixes which source and target the move is about; the pair built from it
    // below is handed on to the later readings.
    const CurrentMoveEndpoints settled = co_await currentMoveEndpoints(item, destination.item, display, false);
    throwIfSuperseded(item, options);
    // Created after the checks that can refuse the item, then moved into runMoveAttempts so that
    // it lives on through the attempts.
    InputSuspended inputSuspended(*input);
    co_await waitForMoveSpacing(budget);
    SettledMovePair pair{settled.source, settled.target};
    auto reading = settledMoveEndpoints(pair, item, destination.item, display, true);
    CurrentMoveEndpoints endpoints = co_await std::move(reading);
    co_await runMoveAttempts(std::move(item), std::move(destination), display, std::move(options), budget,
                             std::move(pair), std::move(endpoints), std::move(inputSuspended));
}

void MoveEngine::throwIfSuperseded(const MenuBarItem& item, const MoveOptions& options) {
    if (options.shouldProceed && !options.shouldProceed()) throw EventError::moveSuperseded(item);
}

Task<void> MoveEngine::waitWhileAnyItemMenuIsOpen(MenuBarItem item, MoveOptions options,
                                                          MoveTransactionBudget budget) {
    bool isOpen = co_await hooks_.isAnyItemMenuOpen();
    // The menu is checked once before the loop and again after each sleep. If it stays open,
    // passes reaches 20 after 20 sleeps of 250 ms, about 5 s, and the move is deferred. A
    // superseded move leaves earlier, at the next pass.
    for (int passes = 0; isOpen; ++passes) {
        throwIfSuperseded(item, options);
        if (passes == kMenuOpenPolls) {
            log_.warning("move: menu still open after wait; deferring move of " + item.logDescription());
            throw EventError(EventError::Kind::menuTrackingActive, item);
        }
        co_await budget.sleepWithinBudget(kMenuOpenPollInterval);
        isOpen = co_await hooks_.isAnyItemMenuOpen();
    }
}

// A parked window is refused only for leftOfItem; a move to the other side goes on, since it can
// bring the item back into view.
void MoveEngine::checkBlockedItem(const MenuBarItem& item, const MoveDestination& destination) const {
    if (!isWindowParked(reader_.bridging(), item)) return;
    if (destination.side == MoveDestination::Side::leftOfItem) {
        log_.warning("Skipping move for " + item.logDescription() + " - item is blocked (x=-1)");
        throw EventError(EventError::Kind::cannotComplete);
    }
    log_.debug("Proceeding with move of blocked " + item.logDescription() + "; recovery to visible");
}

}  // namespace vell
