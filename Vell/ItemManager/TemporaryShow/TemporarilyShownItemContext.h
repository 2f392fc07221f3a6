#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <cstdint>
#include <optional>
#include <set>

namespace vell {

class Bridging;
class Workspace;

// The neighbour on the other side of a temporarily shown item from its return destination's: what the item goes
// back beside when that one is gone, found again by its tag and its process.
struct FallbackNeighbor {
    MenuBarItemTag tag;
    ProcessID pid = 0;

    bool operator==(const FallbackNeighbor&) const = default;
};

// One item temporary show moved into the visible section and has not moved back: how to find it again, where it
// goes back to, and what tells whether the person still uses its menu or window. Shared, not copied: the rehide
// counts its attempts on the record while the record stays in the item manager's list. Main thread only.
class TemporarilyShownItemContext {
public:
    // Whether the item's menu or window is on screen (`showing`), the window its click opened is known but not
    // in use (`absent`), or no interface of it can be identified (`unknown`).
    enum class InterfaceState { showing, absent, unknown };

    // The record of `item` shown on `displayID`, made now; an unknown section before the show counts as hidden.
    TemporarilyShownItemContext(const MenuBarItem& item, DisplayID displayID, MoveDestination returnDestination,
                                std::optional<FallbackNeighbor> fallbackNeighbor,
                                std::optional<MenuBarSectionName> originalSection);
    TemporarilyShownItemContext(const TemporarilyShownItemContext&) = delete;
    TemporarilyShownItemContext& operator=(const TemporarilyShownItemContext&) = delete;

    // Whether the item's interface is in use now: the recorded window while it exists, by its level, its
    // application's policy and activity and its height; otherwise showing within the grace interval, then by
    // `isAnyInterfaceWindowVisible`. A recorded window that has gone never counts as absent.
    InterfaceState interfaceState(const Bridging& bridging, Workspace& workspace) const;
    // Whether a menu-level window of one of `interfacePIDs` is on screen now.
    bool isAnyInterfaceWindowVisible(const Bridging& bridging) const;
    // At the pop-up menu level or one below it; or at the status or main-menu level and higher than a menu-bar
    // item, 40 points. The levels are asked each time.
    static bool isMenuLevelWindow(const WindowInfo& window);
    // Higher than a menu-bar item (40 points): a window that size is an item's interface, not an item.
    static bool isTallerThanMenuBarItem(const WindowInfo& window);

    const MenuBarItemTag tag;
    // The item's process: its source process when known, else its owner.
    const ProcessID sourcePID;
    // The processes whose windows can be the item's menu or window: its owner, and its source when known.
    const std::set<ProcessID> interfacePIDs;
    const DisplayID displayID;
    // The neighbour inside is held as it was when the show began.
    const MoveDestination returnDestination;
    const std::optional<FallbackNeighbor> fallbackNeighbor;
    const MenuBarSectionName originalSection;
    // The window the click opened, once known.
    std::optional<WindowInfo> shownInterfaceWindow;
    // Failed attempts to move the item back.
    std::int64_t rehideAttempts = 0;
    // When a rehide check first found no interface in use, while a grace interval is configured.
    std::optional<WallInstant> closedSince;
    // Rehide passes that did not find the item.
    std::int64_t notFoundAttempts = 0;
    // Rehide checks that waited on an `unknown` interface.
    std::int64_t undetectedInterfaceChecks = 0;
    const WallInstant firstShownDate;
    // Seconds after `firstShownDate` during which an interface that cannot be identified still counts as showing.
    const double graceInterval = 2.0;

private:
    // The state the recorded window, as it is now, gives.
    static InterfaceState recordedWindowState(const WindowInfo& window, Workspace& workspace);
};

}  // namespace vell
