#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/PendingReturnDestinations.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

// Decides, for one pending relocation of an item that belongs in the hidden or always-hidden section, what to do
// on this pass: move it next to a neighbour or to its section's divider, end a wait for its application's
// relaunch, leave the entry for a later pass, or drop it. Pure: no state and no platform calls; the caller takes
// the snapshot on the main thread and performs the moves.
namespace vell::PendingLedger {

// An item to relocate, by its identifier text, and where it belongs.
struct PendingEntry {
    // The item belongs in `section`.
    struct Section {
        MenuBarSectionName section;
        bool operator==(const Section&) const = default;
    };
    // The item belongs in `section`, but its application is expected to relaunch: `windowID` is the window the
    // item had when the entry was made, at `setAt`.
    struct WaitForRelaunch {
        WindowID windowID = 0;
        MenuBarSectionName section;
        std::optional<WallInstant> setAt;
        bool operator==(const WaitForRelaunch&) const = default;
    };
    using Kind = std::variant<Section, WaitForRelaunch>;

    std::string tagIdentifier;
    Kind kind;

    bool operator==(const PendingEntry&) const = default;
};

// The menu bar a plan is made against.
struct BarState {
    // In the caller's order; the first item with an identifier text is the one meant by it.
    std::vector<MenuBarItem> items;
    ControlItemPair controlItems;
    // The hidden section's divider.
    Rect hiddenBounds;
    // Fresher frames of item windows than the items' own bounds, where the caller has them.
    std::unordered_map<WindowID, Rect> boundsForWindowID;
    // Identifier texts of items being shown right now, which must stay where they are.
    std::unordered_set<std::string> activelyShownTags;
};

// What to do with one entry now.
struct PendingMove {
    enum class SkipReason { activelyShown, itemNotPresent, waitForRelaunchActive };

    // Move the item there now.
    struct Move {
        MenuBarItem item;
        MoveDestination destination;
        bool operator==(const Move&) const = default;
    };
    // The wait is over: replace the entry by a section entry for this section.
    struct PromoteWaitForRelaunch {
        MenuBarSectionName section;
        bool operator==(const PromoteWaitForRelaunch&) const = default;
    };
    // Keep the entry and try again on a later pass.
    struct Skip {
        SkipReason reason;
        bool operator==(const Skip&) const = default;
    };
    // Nothing is left to do: remove the entry.
    struct ClearEntry {
        bool operator==(const ClearEntry&) const = default;
    };

    static PendingMove move(MenuBarItem item, MoveDestination destination) {
        return {Move{std::move(item), std::move(destination)}};
    }
    static PendingMove promoteWaitForRelaunch(MenuBarSectionName section) { return {PromoteWaitForRelaunch{section}}; }
    static PendingMove skip(SkipReason reason) { return {Skip{reason}}; }
    static PendingMove clearEntry() { return {ClearEntry{}}; }

    std::variant<Move, PromoteWaitForRelaunch, Skip, ClearEntry> value;

    bool operator==(const PendingMove&) const = default;
};

// For each item shown only for a while that has a fallback neighbour, by identifier text: the neighbour's tag.
using FallbackNeighbors = std::map<std::string, MenuBarItemTag>;

// The answer for `entry`. An item of the visible section goes, in this order of preference, beside the neighbour
// of its stored return destination, to the right of its fallback neighbour, or to the left of its section's
// divider. Without `relaunchTimeout` a wait for a relaunch ends only when the item's window changes.
PendingMove planMoves(const PendingEntry& entry, const BarState& barState,
                      const PendingReturnDestinations& returnDestinations, const FallbackNeighbors& fallbackNeighbors,
                      WallInstant now, std::optional<Duration> relaunchTimeout);

// Whether a wait that began at `setAt` has run out at `now`: never without a time-out, at once without `setAt`,
// else once the elapsed seconds, rounded to the nearest whole second (halves away from zero), reach the
// time-out's whole seconds.
bool hasWaitForRelaunchExpired(std::optional<WallInstant> setAt, WallInstant now, std::optional<Duration> timeout);

}  // namespace vell::PendingLedger
