/*
 * Carries one click from request to verdict. A left click may be settled by the accessibility
 * route; only when that route returns nothing does the synthetic one follow, which waits for a
 * pause in input, suspends the input manager and then runs the attempts. Each attempt takes its
 * snapshot before posting, and the first delivered click ends the loop. The failure ledger is read
 * before the attempts to limit their number, and written afterwards with either a seen response or
 * a final failure that shows the item not answering.
 */
#include "Vell/ItemManager/Clicks/ItemClicker.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Shared/Diagnostics/DurationDescription.h"
#include "Vell/Input/InputSuspension.h"
#include "Vell/ItemManager/Clicks/AXItemActivator.h"
#include "Vell/ItemManager/Clicks/ClickButton.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <chrono>

namespace vell {

namespace {

using Reaction = ClickReactionVerifier::Reaction;

constexpr Duration kPauseBetweenAttempts = std::chrono::milliseconds(25);

std::string millisecondsSince(ContinuousInstant start) {
    return wholeMilliseconds(ContinuousClock::now() - start);
}

// The failures that show the item not answering, as against a click that could not be made.
bool showsItemNotAnswering(EventError::Kind kind) {
    using Kind = EventError::Kind;
    return kind == Kind::eventOperationTimeout || kind == Kind::itemResponseTimeout || kind == Kind::ownerUnresponsive;
}

}  // namespace

ItemClicker::ItemClicker(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      advanced_(dependencies.advanced),
      log_(std::move(dependencies.log)),
      eventSemaphore_(dependencies.eventSemaphore),
      failureLedger_(dependencies.failureLedger),
      moves_(dependencies.moves),
      inputSuspension_(std::move(dependencies.inputSuspension)),
      currentBounds_(std::move(dependencies.currentBounds)) {
    requireMainActor();
}

Task<Reaction> ItemClicker::click(MenuBarItem item, std::uint32_t button, bool skipInputPause, int maxAttempts) {
    requireMainActor();
    // What the application was set up with outlives the clicker, and so the click.
    InputSuspension* const input = inputSuspension_();
    // Checked ahead of both routes, so that without an input manager the click ends before
    // anything is pressed.
    if (!input) throw EventError(EventError::Kind::cannotComplete);
    if (button == 0 && advanced_.useAXClickDelivery.get()) {
        auto pressing = clickThroughAccessibility(item);
        const auto reaction = co_await std::move(pressing);
        if (reaction) co_return *reaction;
    }
    // Waited out before the suspension begins, so that the input manager is not held disabled
    // while the person is still busy.
    if (!skipInputPause) co_await moves_.waitForUserInputPause(std::nullopt, std::nullopt, nullptr);
    log_.info("Clicking " + item.logDescription() + " with " + std::string(ClickButton::forButton(button).logName));
    // Lives in the coroutine's frame, so it spans all the attempts and the pauses between them,
    // and ends on return and on a throw alike.
    const InputSuspended inputSuspended(*input);
    const bool wasUnresponsive = failureLedger_.isMarkedUnresponsive(item);
    // Catches a cancellation that came during the wait above, before any event is posted.
    if (isTaskCancelled()) throw EventError(EventError::Kind::cannotComplete);
    auto attempts = clickAttempts(item, button, maxAttempts, wasUnresponsive);
    co_return co_await std::move(attempts);
}

Task<std::optional<Reaction>> ItemClicker::clickThroughAccessibility(MenuBarItem item) {
    const auto snapshot = ClickReactionVerifier::snapshot(reader_.bridging(), item);
    std::exception_ptr failure;
    try {
        AXItemActivator::activate(reader_.bridging(), item);
        log_.debug("Activated " + item.logDescription() + " via AX click delivery");
    } catch (...) {
        // Kept rather than acted on at once: a press can report an error and still have opened the
        // menu, so the reaction is awaited in either case.
        failure = std::current_exception();
    }
    auto waiting = ClickReactionVerifier::waitForReaction(reader_.bridging(), snapshot);
    const Reaction reaction = co_await std::move(waiting);
    // A press that went through ends the click, whatever was seen of it.
    if (!failure) co_return reaction;
    if (reaction.kind != Reaction::Kind::noReaction) {
        log_.debug("AX activation reported " + errorDescription(failure) + " but " + item.logDescription() +
                   " reacted; not clicking on top of it");
        co_return reaction;
    }
    log_.debug("AX activation failed (" + errorDescription(failure) + "), falling back to synthetic click");
    // Empty tells click to go on to the synthetic route.
    co_return std::nullopt;
}

Task<Reaction> ItemClicker::clickAttempts(MenuBarItem item, std::uint32_t button, int maxAttempts,
                                                 bool wasUnresponsive) {
    // Has no condition of its own: it ends with a delivered click, the final error or a
    // cancellation. With maxAttempts 3, failures 1 and 2 are followed by a pause and failure 3
    // throws; with 1 or less, the first failure throws.
    for (int attempt = 1;; ++attempt) {
        const ContinuousInstant start = ContinuousClock::now();
        // Taken anew for each attempt, so that a window that appeared during an earlier one is not
        // credited to this one.
        const auto snapshot = ClickReactionVerifier::snapshot(reader_.bridging(), item);
        std::exception_ptr failure;
        try {
            co_await postClickEvents(item, button);
        } catch (...) {
            // The failure is carried out of the handler because the pause before the next attempt
            // is awaited, and C++ does not allow co_await inside a catch block.
            failure = std::current_exception();
        }
        const std::string attemptText = "Attempt " + std::to_string(attempt);
        if (!failure) {
            log_.debug(attemptText + " succeeded in " + millisecondsSince(start) + "ms, finished with click");
            auto waiting = ClickReactionVerifier::waitForReaction(reader_.bridging(), snapshot);
            const Reaction reaction = co_await std::move(waiting);
            // A delivered click that shows no effect is neither repeated nor counted as a failure,
            // since a second click could close what the first one opened. The ledger simply gets
            // no response for it.
            if (reaction.kind == Reaction::Kind::noReaction) {
                log_.debug(item.logDescription() + " acknowledged the click but was not seen reacting to it");
            } else {
                failureLedger_.recordResponse(item);
            }
            co_return reaction;
        }
        log_.debug(attemptText + " failed after " + millisecondsSince(start) + "ms: " + errorDescription(failure));
        if (wasUnresponsive || maxAttempts <= attempt) throw finalClickError(item, failure);
        // A task of its own, awaited to its end, so that the click's cancellation does not cut the pause short.
        auto pause = startTask(RunLoop::main(), MoveEngine::sleepReportingCancellation(kPauseBetweenAttempts));
        co_await pause.value();
        // The pause runs to its end even when the click is cancelled, so cancellation has to be
        // asked about here, before another click is posted.
        if (isTaskCancelled()) throw EventError(EventError::Kind::cannotComplete);
    }
}

// Rethrows the stored exception to recover its type. An EventError comes back as it was, and
// anything else becomes cannotComplete, which keeps click's promise to throw nothing but
// EventError.
EventError ItemClicker::finalClickError(const MenuBarItem& item, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        // A failure such as eventCreationFailure says nothing about the item, so it leaves the
        // ledger untouched and does not count against later clicks.
        if (showsItemNotAnswering(error.kind())) failureLedger_.recordFailure(item, false, ContinuousClock::now());
        return error;
    } catch (...) {
        return EventError(EventError::Kind::cannotComplete);
    }
}

}  // namespace vell
