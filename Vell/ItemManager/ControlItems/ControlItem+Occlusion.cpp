/*
 * Finds out whether the menu bar really shows the control item's window and publishes the answer
 * as `isOccluded`. Occlusion notices, visibility changes and settled display changes each cause
 * one reading, which the evaluator weighs against the item's visibility and the time since the
 * last display change. A display change also acts at once, by recording its time and dropping a
 * candidate that awaits confirmation.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/Delay.h"
#include "Platform/Concurrency/Filter.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Map.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusBar.h"

#include <limits>
#include <variant>

namespace vell {

namespace {

// A screen change is checked again once the quiet time after it has passed.
constexpr Duration kRecheckAfterDisplayChange = seconds(1.6);

}  // namespace

void ControlItem::configureOcclusionCancellables(SubscriptionSet& subscriptions) {
    using Signal = std::monostate;
    const auto toSignal = map([](const auto&) { return Signal{}; });
    const Publisher<Signal> displayChanges = dependencies_.screens.parameterChanges() | toSignal;
    subscriptions.add(displayChanges | receiveOn(RunLoop::main()) | sink([this](Signal) { noteDisplayChange(); }));
    // The notices concern other windows too. The comparison is made when one arrives, so a
    // replaced window is followed without subscribing again, and without a window none matches.
    const Publisher<Signal> ownWindowOcclusion =
        dependencies_.statusBar.windowOcclusionChanges() |
        filter([this](WindowID changed) { return window.get() == changed; }) | toSignal;
    const Publisher<Signal> visibility = isStatusItemVisible_.publisher() | removeDuplicates() | toSignal;
    // Each change is delayed by itself, not merged with the next: changes at 0 and 1 second are
    // checked at 1.6 and 2.6 seconds.
    const Publisher<Signal> settledDisplayChanges = displayChanges | delay(kRecheckAfterDisplayChange, RunLoop::main());
    subscriptions.add(merge(ownWindowOcclusion, visibility, settledDisplayChanges) | receiveOn(RunLoop::main()) |
                      sink([this](Signal) { checkOcclusion(); }));
}

void ControlItem::noteDisplayChange() {
    requireMainActor();
    lastDisplayChange_ = ContinuousClock::now();
    // A reading from before the change must not be confirmed by one taken after it.
    occlusionEvaluator_.discardCandidate();
}

void ControlItem::checkOcclusion() {
    requireMainActor();
    if (!window.get()) {
        // The evaluator keeps its verdict: a returning window has to show two agreeing readings to change it.
        occlusionEvaluator_.discardCandidate();
        isOccluded.set(false);
        return;
    }
    StatusItem& item = storage().statusItem();
    const bool reading = !item.isWindowVisibleOnScreen();
    // Before the first display change the largest double stands for "long ago", so the evaluator
    // sees no recent change.
    const double sinceDisplayChange = lastDisplayChange_
                                          ? toSeconds(ContinuousClock::now() - *lastDisplayChange_)
                                          : std::numeric_limits<double>::max();
    const std::optional<bool> verdict = occlusionEvaluator_.evaluate(reading, item.isVisible(), sinceDisplayChange);
    // Without a verdict the published value stays and nothing is logged.
    if (!verdict) return;
    isOccluded.set(*verdict);
    if (*verdict) {
        diagLog_.warning(std::string(autosaveName()) +
                         " is occluded — the menu bar accepted the status item but is not rendering it");
    } else {
        diagLog_.notice(std::string(autosaveName()) + " is no longer occluded");
    }
}

}  // namespace vell
