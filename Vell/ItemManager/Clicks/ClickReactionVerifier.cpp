/*
 * Judges what a click did by comparing the window server's state before and after it. The snapshot
 * records which windows were on screen and how large the item was; a later look searches first for
 * a window that has since appeared for one of the item's processes, and only then at the item's
 * own window. Waiting repeats that look until something shows or time runs out. The snapshot has
 * to come before the click, because a window already listed in it can no longer count as new.
 */
#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/WindowServer/WindowLevel.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/MenuBarItem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <vector>

namespace vell::ClickReactionVerifier {

namespace {

constexpr Duration kReactionWindow = std::chrono::milliseconds(250);
constexpr Duration kCheckInterval = std::chrono::milliseconds(20);
// Changes of the item window's width or height up to this are redrawing, not a reaction.
constexpr double kSizeTolerance = 1;

// Applied by reactionWindow only after the process filter, so a window named "Window Server" is
// preferred only when its process is among the given pids.
bool isMenuLike(const WindowInfo& window) {
    const WindowLevel popUpMenu = windowLevelForKey(WindowLevelKey::popUpMenu);
    const std::int64_t layer = window.layer;
    return layer == popUpMenu || layer == popUpMenu - 1 || layer == windowLevelForKey(WindowLevelKey::status) ||
           layer == windowLevelForKey(WindowLevelKey::mainMenu) || window.ownerName == "Window Server";
}

// The reaction window among the on-screen windows that were not there at the snapshot.
std::optional<WindowInfo> newReactionWindow(const Bridging& bridging, const Snapshot& snapshot) {
    std::vector<WindowID> appeared = bridging.cgsGetOnScreenWindowList();
    // What is left is new by id alone: with 4 and 7 in the snapshot and 4, 7 and 9 on screen now,
    // only 9 is described and matched to a process.
    std::erase_if(appeared, [&](WindowID window) { return snapshot.onScreenWindowIDs.contains(window); });
    if (appeared.empty()) return std::nullopt;
    const auto windows = WindowInfo::createWindows(bridging, appeared);
    return reactionWindow(windows, snapshot.pids);
}

}  // namespace

Snapshot snapshot(const Bridging& bridging, const MenuBarItem& item) {
    Snapshot taken{.pids = {item.ownerPID}, .itemWindowID = item.windowID, .itemBounds = item.bounds};
    // The source process can differ from the owner, and a window of either counts as a reaction;
    // when they are the same, the set keeps one entry.
    if (item.sourcePID) taken.pids.insert(*item.sourcePID);
    const auto onScreen = bridging.cgsGetOnScreenWindowList();
    taken.onScreenWindowIDs.insert(onScreen.begin(), onScreen.end());
    return taken;
}

std::optional<WindowInfo> reactionWindow(std::span<const WindowInfo> windows, const std::set<ProcessID>& pids) {
    std::vector<WindowInfo> theirs;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(theirs),
                 [&](const WindowInfo& window) { return pids.contains(window.ownerPID); });
    if (theirs.empty()) return std::nullopt;
    const auto menuLike = std::find_if(theirs.begin(), theirs.end(), isMenuLike);
    return menuLike != theirs.end() ? *menuLike : theirs.front();
}

bool hasItemWindowChanged(const Bridging& bridging, const Snapshot& snapshot) {
    if (!bridging.isWindowOnAnyDisplay(snapshot.itemWindowID)) {
        // Being off the displays is a change only for a window that was on screen at the snapshot;
        // one that was already away has not reacted.
        return snapshot.onScreenWindowIDs.contains(snapshot.itemWindowID);
    }
    const auto frame = bridging.cgsGetScreenRectForWindow(snapshot.itemWindowID);
    if (!frame) return true;
    // Only the size is compared, so an item that merely moved along the bar does not count. A
    // width going from 24 to 25 is within the tolerance, 24 to 26 is a change.
    return std::abs(frame->width() - snapshot.itemBounds.width()) > kSizeTolerance ||
           std::abs(frame->height() - snapshot.itemBounds.height()) > kSizeTolerance;
}

std::optional<Reaction> detectReaction(const Bridging& bridging, const Snapshot& snapshot) {
    // A new window is looked for first because it is the more specific answer: its id goes back to
    // the caller, while a changed item window carries none.
    if (const auto window = newReactionWindow(bridging, snapshot)) return Reaction::newWindow(window->windowID);
    if (hasItemWindowChanged(bridging, snapshot)) return Reaction::itemWindowChanged();
    return std::nullopt;
}

Task<Reaction> waitForReaction(const Bridging& bridging, Snapshot snapshot) {
    const ContinuousInstant deadline = ContinuousClock::now() + kReactionWindow;
    while (true) {
        if (const auto reaction = detectReaction(bridging, snapshot)) co_return *reaction;
        // Tested after the look, so at least one look is made, and one more once the deadline has
        // passed: with exact sleeps, looks fall at 0, 20 and so on to 240 ms, and the last at 260
        // ms.
        if (ContinuousClock::now() >= deadline) co_return Reaction::noReaction();
        try {
            co_await sleep(kCheckInterval);
        } catch (const CancellationError&) {
            co_return Reaction::noReaction();
        }
    }
}

}  // namespace vell::ClickReactionVerifier
