#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <optional>
#include <set>
#include <span>

namespace vell {
class Bridging;
struct MenuBarItem;
}

// Whether a click on a menu-bar item, however it was delivered, had a visible effect: a window of the item's
// processes opened, or the item's own window changed size or went away. A caller takes a snapshot just before
// the click and hands it back afterwards; nothing else is kept. Reads the window server through the bridging it
// is given.
namespace vell::ClickReactionVerifier {

struct Snapshot {
    // The item's owner and, when known, its source process.
    std::set<ProcessID> pids;
    WindowID itemWindowID = 0;
    // As the item carried them.
    Rect itemBounds;
    std::set<WindowID> onScreenWindowIDs;

    bool operator==(const Snapshot&) const = default;
};

struct Reaction {
    enum class Kind { newWindow, itemWindowChanged, noReaction };

    static Reaction newWindow(WindowID windowID) { return {Kind::newWindow, windowID}; }
    static Reaction itemWindowChanged() { return {Kind::itemWindowChanged, 0}; }
    static Reaction noReaction() { return {Kind::noReaction, 0}; }

    Kind kind = Kind::noReaction;
    // The window that opened, for `newWindow`; 0 otherwise.
    WindowID windowID = 0;

    bool operator==(const Reaction&) const = default;
};

// Each look goes to the window server through `bridging`.
Snapshot snapshot(const Bridging& bridging, const MenuBarItem& item);

// Of the windows owned by one of `pids`, in list order, the first at a menu level (pop-up menu, just below it,
// status, main menu) or owned by "Window Server", else the first; none when none is theirs.
std::optional<WindowInfo> reactionWindow(std::span<const WindowInfo> windows, const std::set<ProcessID>& pids);

// Whether the item's window left the displays since the snapshot, cannot be measured, or changed its width or
// height by more than 1 point.
bool hasItemWindowChanged(const Bridging& bridging, const Snapshot& snapshot);

// One look, without waiting: a new on-screen window of the item's processes, else a changed item window; none
// when neither.
std::optional<Reaction> detectReaction(const Bridging& bridging, const Snapshot& snapshot);

// Looks at once, then every 20 ms until 250 ms on the continuous clock have passed; no reaction by then, or
// cancellation, gives `noReaction`. Never throws. Runs on the caller's executor; `bridging` outlives the wait.
Task<Reaction> waitForReaction(const Bridging& bridging, Snapshot snapshot);

}  // namespace vell::ClickReactionVerifier
