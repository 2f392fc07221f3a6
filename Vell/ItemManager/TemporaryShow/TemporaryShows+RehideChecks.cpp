/*
 * Decides whether an unforced rehide pass must wait, and sets the timer for the next check
 * whenever it does. The checks run in order: an interface in use, an interface not identified,
 * recent user input, and last the configured grace interval. One item that has to wait holds back
 * the whole list. The counts and closing times that the decision needs are kept on the shown
 * records between checks.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Platform.h"
#include "Vell/ItemManager/Moves/MoveEngine.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Settings/GeneralSettings.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vell {

namespace {

using namespace std::chrono_literals;
using InterfaceState = TemporarilyShownItemContext::InterfaceState;

// These intervals are in seconds, as runRehideTimer takes them.
constexpr double kRehideCheckInterval = 1.0;
constexpr double kUnidentifiedInterfaceInterval = 3.0;
// Checks that wait for an interface never identified before the rehide goes ahead without it.
constexpr std::int64_t kUnidentifiedInterfaceChecks = 4;
constexpr Duration kRehideInputIdleTime = 250ms;
constexpr double kLongestGraceWait = 1.0;

double secondsOf(Duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

// Returns true only after starting a timer, so a caller that stops on true need not arrange the
// next check. The states are read once at the start, and index matches them to their records.
bool TemporaryShows::waitsBeforeRehiding() {
    const auto& contexts = shownItems_;
    std::vector<InterfaceState> states;
    for (const auto& context : contexts) {
        states.push_back(context->interfaceState(reader_.bridging(), platform_.workspace()));
    }
    if (std::ranges::find(states, InterfaceState::showing) != states.end()) {
        // An interface in use on one item restarts the grace interval for all of them.
        for (const auto& context : contexts) context->closedSince.reset();
        log_.debug("Menu bar item interface is shown, so waiting to rehide");
        runRehideTimer(kRehideCheckInterval);
        return true;
    }

    std::int64_t unknownCount = 0;
    std::int64_t stillAwaited = 0;
    for (std::size_t index = 0; index < contexts.size(); ++index) {
        if (states[index] != InterfaceState::unknown) continue;
        ++unknownCount;
        // Each record is waited for four times, about 12 seconds at 3 seconds a check. With counts
        // of 4 and 1 the pass still waits, and the counts become 4 and 2.
        if (contexts[index]->undetectedInterfaceChecks < kUnidentifiedInterfaceChecks) ++stillAwaited;
    }
    if (stillAwaited > 0) {
        for (std::size_t index = 0; index < contexts.size(); ++index) {
            auto& context = *contexts[index];
            if (states[index] == InterfaceState::unknown &&
                context.undetectedInterfaceChecks < kUnidentifiedInterfaceChecks) {
                ++context.undetectedInterfaceChecks;
            }
        }
        log_.debug("Interface never identified for " + std::to_string(stillAwaited) +
                   " temporarily shown item(s); waiting to rehide rather than assuming it closed");
        runRehideTimer(kUnidentifiedInterfaceInterval);
        return true;
    }
    if (unknownCount > 0) {
        log_.info("Interface still unidentified for " + std::to_string(unknownCount) + " temporarily shown item(s) after " +
                  std::to_string(kUnidentifiedInterfaceChecks) + " checks; rehiding anyway");
    }

    if (!MoveEngine::isUserInputIdle(platform_.events(), kRehideInputIdleTime)) {
        log_.debug("Found recent user input, so waiting to rehide");
        runRehideTimer(kRehideCheckInterval);
        return true;
    }
    return waitsForGraceInterval(general_.tempShowInterval.get());
}

// Measures from the item whose interface closed last. With an interval of 2.5 seconds and one
// newly closed item, the timers run 1, 1 and about 0.5 seconds. Zero or less turns the wait off.
bool TemporaryShows::waitsForGraceInterval(double graceInterval) {
    if (graceInterval <= 0) return false;
    const WallInstant now = WallClock::now();
    double shortestClosed = graceInterval;
    for (const auto& context : shownItems_) {
        if (!context->closedSince) context->closedSince = now;
        shortestClosed = std::min(shortestClosed, secondsOf(now - *context->closedSince));
    }
    if (shortestClosed >= graceInterval) return false;
    // The cap makes the checks run again at least every second, so a reopened interface is noticed
    // during a long interval.
    runRehideTimer(std::min(graceInterval - shortestClosed, kLongestGraceWait));
    return true;
}

}  // namespace vell
