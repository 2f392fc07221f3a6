/*
 * Carries out a temporary show from the move into the visible section to the click, and records
 * what the click opened. Once the move succeeds, the item goes on the shown list, the code waits
 * for it to arrive, reads it again and presses or clicks it. The windows that appear afterwards
 * tell which one belongs to the item. Each handled outcome ends the input suspension handed over
 * with the item; those that leave the item shown also start the rehide timer.
 */
#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <chrono>
#include <set>
#include <vector>

namespace vell {

namespace {

using namespace std::chrono_literals;

// Only a show that need not click promptly pays for this extra pause, on top of waiting for the
// frame to settle.
constexpr Duration kPauseBeforeUnhurriedClick = 25ms;
constexpr Duration kPauseForInterfaceWindow = 100ms;
constexpr double kRehideIntervalAfterShow = 1.0;
constexpr int kShowMoveAttempts = 8;
constexpr int kFallbackClickAttempts = 3;

// A set, because windowsNewSince looks up each current window in it.
std::set<WindowID> onScreenWindowIDs(const Bridging& bridging) {
    const auto windowIDs = bridging.cgsGetOnScreenWindowList();
    return {windowIDs.begin(), windowIDs.end()};
}

// The windows on screen now that were not in `before`, in the window server's order.
std::vector<WindowInfo> windowsNewSince(const Bridging& bridging, const std::set<WindowID>& before) {
    std::vector<WindowID> appeared;
    for (const WindowID windowID : bridging.cgsGetOnScreenWindowList()) {
        if (!before.contains(windowID)) appeared.push_back(windowID);
    }
    return WindowInfo::createWindows(bridging, appeared);
}

}  // namespace

// Shared by the show and by the rehide, so a change here alters how both moves behave.
MoveOptions TemporaryShows::temporaryShowMoveOptions() {
    return {.maxMoveAttempts = kShowMoveAttempts, .hideCursorAcrossAttempts = true, .isUserInitiated = true};
}

// The record is made only after the move has succeeded; a failed move leaves through
// endFailedShowMove with nothing added to the shown list. From then on the order matters: wait for
// arrival, refresh the item, note the windows on screen, and only then click.
Task<TemporaryShowResult> TemporaryShows::moveAndClickTemporarilyShownItem(TemporaryShowHandover handover,
                                                                           MoveDestination showDestination) {
    requireMainActor();
    std::exception_ptr moveFailure;
    try {
        co_await move_(handover.item, std::move(showDestination), handover.displayID, true, temporaryShowMoveOptions());
    } catch (...) {
        moveFailure = std::current_exception();
    }
    if (moveFailure) co_return endFailedShowMove(handover, moveFailure);

    const auto context = std::make_shared<TemporarilyShownItemContext>(
        handover.item, handover.displayID, handover.returnRoute.destination, handover.returnRoute.fallbackNeighbor,
        handover.originalSection);
    recordShownItem(context);
    // A timer left from an earlier show could otherwise fire during the waits below, before this
    // item has been clicked.
    rehideTimer_ = Subscription();

    const Bridging& bridging = reader_.bridging();
    if (!handover.clickPromptly) {
        co_await waitForItemFrameToSettle(handover.item);
    } else if (handover.frameBeforeMove) {
        // A prompt click waits only until the item has left its old place, not until it rests.
        // Without a frame from before the move there is nothing to compare with, so this wait is
        // skipped.
        co_await waitForItemToLeave(handover.item, *handover.frameBeforeMove);
    }
    const MenuBarItem refreshed = co_await refreshedItem(handover.item, handover.displayID);
    if (!handover.clickPromptly) co_await pauseToItsEnd(kPauseBeforeUnhurriedClick);
    // Must be taken before the press or click, or a window that opens at once would not count as
    // new.
    const std::set<WindowID> before = onScreenWindowIDs(bridging);

    std::vector<WindowInfo> candidates;
    // The press is tried for button 0 alone. If it returns false, the ordinary click follows.
    if (handover.button == 0 && pressElectronItem_(refreshed)) {
        log_.info("Activated " + refreshed.logDescription() + " via AX press");
        co_await pauseToItsEnd(kPauseForInterfaceWindow);
        candidates = windowsNewSince(bridging, before);
    } else {
        const auto reaction = co_await clickWithFallback(refreshed, handover, *context);
        // clickWithFallback has already started the rehide timer and ended the input suspension on
        // this path.
        if (!reaction) co_return TemporaryShowResult::movedButClickFailed;
        // A window ID of 0 means the reaction names no window. Then, as when the named window can
        // no longer be read, the new windows on screen are compared instead.
        const auto reacting = reaction->windowID == 0 ? std::nullopt
                                                      : WindowInfo::fromWindowID(bridging, reaction->windowID);
        if (reacting) {
            candidates = {*reacting};
        } else {
            co_await pauseToItsEnd(kPauseForInterfaceWindow);
            candidates = windowsNewSince(bridging, before);
        }
    }
    // Windows of other processes are filtered out here. If none is left, the field stays empty and
    // interfaceState has to search by itself.
    context->shownInterfaceWindow = interfaceWindow(candidates, context->interfacePIDs);
    runRehideTimer(kRehideIntervalAfterShow);
    handover.inputSuspension.end();
    co_return TemporaryShowResult::movedAndClicked;
}

// Tries once, then refreshes the item and tries again with the larger attempt limit. An empty
// result means both calls threw and the show has already been wound up; a reaction without a
// window is still a success.
Task<std::optional<ClickReactionVerifier::Reaction>> TemporaryShows::clickWithFallback(
    MenuBarItem refreshed, TemporaryShowHandover& handover, const TemporarilyShownItemContext& context) {
    // The exception is kept and handled after the block because C++ does not allow co_await inside
    // a catch handler, and the fallback has to await.
    std::exception_ptr failure;
    try {
        co_return co_await click_(refreshed, handover.button, true, 1);
    } catch (...) {
        failure = std::current_exception();
    }
    log_.error("Error clicking item (first attempt): " + errorDescription(failure) + "; attempting fallback click");
    const MenuBarItem refreshedAgain = co_await refreshedItem(refreshed, context.displayID);
    try {
        co_return co_await click_(refreshedAgain, handover.button, true, kFallbackClickAttempts);
    } catch (...) {
        failure = std::current_exception();
    }
    log_.error("Fallback click also failed for " + handover.item.logDescription() + ": " + errorDescription(failure));
    runRehideTimer(kRehideIntervalAfterShow);
    handover.inputSuspension.end();
    co_return std::nullopt;
}

// Decides by position whether the failed move had an effect after all. If the origin is unchanged,
// the pending return is forgotten; otherwise it is kept so that the item can still be brought
// back.
TemporaryShowResult TemporaryShows::endFailedShowMove(TemporaryShowHandover& handover,
                                                      const std::exception_ptr& failure) {
    log_.error("Error showing item: " + errorDescription(failure));
    const MenuBarItem& item = handover.item;
    const auto frameNow = reader_.bridging().cgsGetScreenRectForWindow(item.windowID);
    // A frame missing before or after the move counts as moved, which keeps the return data when
    // the position is in doubt.
    const bool stayedInPlace =
        frameNow && handover.frameBeforeMove && frameNow->origin == handover.frameBeforeMove->origin;
    const std::string key = item.tag.tagIdentifier();
    if (stayedInPlace) {
        forgetPendingReturn(key);
    } else {
        log_.warning("move() threw but item " + item.logDescription() + " is no longer in " +
                     std::string(rawValue(handover.originalSection.value_or(MenuBarSectionName::hidden))) +
                     "; preserving pending rehide metadata");
        recordPendingReturnDestination(item.tag, handover.returnRoute.destination);
    }
    layout_.savePendingRelocations();
    handover.inputSuspension.end();
    return TemporaryShowResult::showFailed;
}

}  // namespace vell
