/*
 * Holds work back until the person's modifier keys, pointer, scroll wheel and mouse buttons have
 * gone quiet. Two waits share one idleness test: the general one polls from a worker task and
 * reports why it ended, while the bulk apply gate polls on the main actor and answers yes or no.
 * Both test before their first sleep, so input that is already quiet costs no poll interval. Their
 * thresholds come from stored defaults with fallbacks, and small helpers work out the spacing
 * between moves and turn a cancelled sleep into a value.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/CancellationHandler.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Platform.h"
#include "Vell/Input/HeldMouseButtons.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Moves/BulkApplyIdleGateSettings.h"

#include <fmt/format.h>

namespace vell {

namespace {

using InputPauseWaitResult = MoveEngine::InputPauseWaitResult;

constexpr Duration kInputPausePollInterval = std::chrono::milliseconds(50);
constexpr Duration kMoveSpacing = std::chrono::milliseconds(25);
constexpr std::int64_t kDefaultInputPauseThresholdMs = 50;
constexpr std::int64_t kDefaultBulkApplyIdleThresholdMs = 300;
constexpr std::int64_t kDefaultBulkApplyIdleWaitCapMs = 2000;
constexpr EventFlags kModifierKeys = EventFlags::shift | EventFlags::control | EventFlags::option | EventFlags::command;

// The comparison is strict: with a 50 ms threshold an age of 0.06 s passes and 0.04 s does not,
// and an age of exactly zero fails even a zero threshold.
bool isQuieterThan(double seconds, Duration threshold) {
    return std::chrono::duration<double>(seconds) > threshold;
}

// Milliseconds as the idle gate's log lines print them: the shortest decimal form that reads back as the number.
std::string milliseconds(Duration duration) {
    return fmt::format("{}", std::chrono::duration<double, std::milli>(duration).count());
}

// The poll loop runs on the worker pool, so the caller's question is taken to the main run loop
// before it is called.
Task<bool> askOnMainActor(std::function<bool()> question) {
    co_await hopTo(RunLoop::main());
    co_return question();
}

// The checks in a round are ordered: a withdrawn request wins over a pause, and a pause wins over
// an expired time-out. Without a time-out the loop ends by one of the first two, by cancellation
// or by an error.
Task<InputPauseWaitResult> pollForInputPause(EventSystem& events, Duration threshold, std::optional<Duration> timeout,
                                             std::function<bool()> shouldProceed, ContinuousInstant start) {
    while (!isTaskCancelled()) {
        if (shouldProceed) {
            // Awaited on its own: GCC 12 miscompiles a co_await inside a short-circuit condition.
            const bool wanted = co_await askOnMainActor(shouldProceed);
            if (!wanted) co_return InputPauseWaitResult::superseded;
        }
        if (MoveEngine::isUserInputIdle(events, threshold)) co_return InputPauseWaitResult::paused;
        // Time is compared just once per round, so the wait can overrun by about one interval: a
        // 120 ms time-out is noticed at roughly 150 ms. A zero time-out still gets one idle test.
        if (timeout && ContinuousClock::now() - start >= *timeout) co_return InputPauseWaitResult::timedOut;
        co_await sleep(kInputPausePollInterval);
    }
    throw CancellationError();
}

}  // namespace

bool MoveEngine::isModifierKeyHeld(EventSystem& events) {
    return hasAny(events.flagsState(EventSourceStateID::combinedSession), kModifierKeys);
}

bool MoveEngine::isUserInputIdle(EventSystem& events, Duration threshold) {
    constexpr auto state = EventSourceStateID::combinedSession;
    // The event ages below cover pointer motion and scrolling alone, so a held modifier has to be
    // found from the current key state.
    if (isModifierKeyHeld(events)) return false;
    // The pointer and the scroll wheel quiet exactly when the latest of their events is.
    constexpr EventMask pointerAndScroll = eventMaskBit(EventType::mouseMoved) | eventMaskBit(EventType::scrollWheel);
    if (!isQuieterThan(events.secondsSinceLastEventOfTypes(state, pointerAndScroll), threshold)) return false;
    // A button held with the pointer at rest produces no fresh motion, so the age test by itself
    // would take a paused drag for idle.
    return !isAnyMouseButtonDown(events, state);
}

// Superseded, paused and timed out are ordinary results. Whatever the wait throws, cancellation
// included, is logged and reaches the caller as a cannotComplete error.
Task<InputPauseWaitResult> MoveEngine::waitForUserInputPause(std::optional<Duration> requiredPause,
                                                                     std::optional<Duration> timeout,
                                                                     std::function<bool()> shouldProceed) {
    requireMainActor();
    const Duration threshold = requiredPause.value_or(inputPauseThreshold());
    // Taken before the worker task starts, so any delay in scheduling that task counts against the
    // time-out.
    const auto start = ContinuousClock::now();
    const TaskContext* caller = co_await currentTaskContext();
    auto polling = startTask(WorkerPool::shared(),
                             pollForInputPause(platform_.events(), threshold, timeout, std::move(shouldProceed), start),
                             caller->priority());
    try {
        // Passes the caller's cancellation on to the polling task, whose loop then stops.
        // Capturing the task by reference works because the local outlives this await.
        co_return co_await withTaskCancellationHandler(resultOf(polling), [&polling] { polling.cancel(); });
    } catch (...) {
        log_.debug("waitForUserInputPause: wait interrupted: " + errorDescription(std::current_exception()));
    }
    throw EventError(EventError::Kind::cannotComplete);
}

// A missing value gives 50 ms, and a negative one is raised to zero, so -20 acts as 0.
Duration MoveEngine::inputPauseThreshold() const {
    requireMainActor();
    const auto stored = defaults_.integerValue("inputPauseThresholdMs").value_or(kDefaultInputPauseThresholdMs);
    return std::chrono::milliseconds(std::max<std::int64_t>(stored, 0));
}

// Gives what is left of the 25 ms spacing: 15 ms if the last move was 10 ms ago, zero if it was 40
// ms ago or none is recorded.
Task<Duration> MoveEngine::timeUntilNextMoveAllowed() const {
    requireMainActor();
    const auto last = lastMoveOperationTimestamp_.get();
    if (!last) co_return Duration::zero();
    co_return std::max(kMoveSpacing - (ContinuousClock::now() - *last), Duration::zero());
}

// True means the sleep was cut short by cancellation. Other exceptions pass through to the caller.
Task<bool> MoveEngine::sleepReportingCancellation(Duration duration) {
    try {
        co_await sleep(duration);
    } catch (const CancellationError&) {
        co_return true;
    }
    co_return false;
}

// True lets the bulk apply go ahead. False covers both a reached cap and a cancelled task, which
// the caller cannot tell apart from the result. The settings are read once, so changed defaults
// take effect at the next call.
Task<bool> MoveEngine::waitForBulkApplyIdleGate() {
    requireMainActor();
    const BulkApplyIdleGateSettings settings(
        defaults_.integerValue("bulkApplyIdleThresholdMs").value_or(kDefaultBulkApplyIdleThresholdMs),
        defaults_.integerValue("bulkApplyIdleWaitCapMs").value_or(kDefaultBulkApplyIdleWaitCapMs));
    if (settings.isDisabled) co_return true;
    const auto start = ContinuousClock::now();
    while (!isTaskCancelled()) {
        const Duration elapsed = ContinuousClock::now() - start;
        // Idleness is tested before the cap, so a lull found on the very pass that reaches the cap
        // still opens the gate.
        if (isUserInputIdle(platform_.events(), settings.threshold)) {
            if (elapsed > Duration::zero()) {
                log_.debug("Bulk apply idle gate: waited " + milliseconds(elapsed) + " ms for input to settle");
            }
            co_return true;
        }
        if (elapsed >= settings.cap) {
            log_.debug("Bulk apply idle gate: deadline reached after " + milliseconds(elapsed) +
                       " ms without a lull; deferring");
            co_return false;
        }
        if (co_await sleepReportingCancellation(kInputPausePollInterval)) co_return false;
    }
    co_return false;
}

}  // namespace vell
