#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Geometry/Geometry.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Shared/WindowServer/MenuBarWindowListOption.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItemFacts.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace vell {

class Bridging;
class Workspace;

// One menu-bar item as the system sees it at one moment: a status item's window with a stable identity, the
// process that owns the window, the application that really owns the item when known, and where the window
// was. A snapshot: fresh items come from a new reading of the item reader (MenuBarItemReader.h), which settles
// the facts of every window first and builds each item once from them (MenuBarItemResolution.h). Its names read
// the running applications of the workspace they are given and settings from the standard defaults; its current
// frame reads the window server it is given.
struct MenuBarItem {
    MenuBarItemTag tag;
    WindowID windowID = 0;
    ProcessID ownerPID = 0;
    std::optional<ProcessID> sourcePID;
    Rect bounds;
    std::optional<std::string> title;
    bool isOnScreen = false;

    // Built from what a resolution pass settled about its window; reads nothing.
    explicit MenuBarItem(const MenuBarItemFacts& facts);

    // Tags equal, then every other field (bounds exactly).
    bool operator==(const MenuBarItem& other) const;
    std::size_t hash() const;

    // The running application's bundle identifier, else that of the bundle at its location, through the alias
    // table.
    static std::optional<std::string> bundleIdentifier(const RunningApplication& application);

    // The user's name for the item from "MenuBarItemCustomNames", looked up by the exact identifier.
    std::optional<std::string> customName() const;
    // The name shown to the user.
    std::string displayName(Workspace& workspace) const;
    // The automatic name.
    std::string derivedDisplayName(Workspace& workspace) const;
    // The display names of `items`, in their order, as one list shows them: a name that two or more of them share
    // is followed by " — " and each one's tag identifier, so that only items with one identifier read alike.
    static std::vector<std::string> distinctDisplayNames(std::span<const MenuBarItem> items, Workspace& workspace);
    // The localized name of the running application of the item's source process; none without a source
    // process, when that process runs no application, or when it has no name.
    std::optional<std::string> sourceApplicationName(Workspace& workspace) const;
    // Display name " (" tag description ")".
    std::string description(Workspace& workspace) const;
    // "<" tag description " (windowID: n)>".
    std::string logDescription() const;

    bool isMovable() const;
    bool isMovableWithResolvedSource() const;
    // For the layout editor, with the bounds of every screen.
    bool isMovable(std::span<const Rect> screenBounds) const;
    bool isResolvedControlCenterGenericItem() const;
    // The process that really owns the item: its source process when known, else the window's owner.
    ProcessID process() const { return sourcePID.value_or(ownerPID); }

    // The first of `items`, in their order, whose tag equals `tag` (MenuBarItem+Lookup.cpp); none when none does.
    static const MenuBarItem* first(const MenuBarItemTag& tag, std::span<const MenuBarItem> items);
    // The first of `items` with the same tag as `tag`, window identifiers aside, and of the process `pid`.
    static const MenuBarItem* first(const MenuBarItemTag& tag, ProcessID pid, std::span<const MenuBarItem> items);

    // The window's frame now, or `bounds` when the window server cannot tell.
    Rect currentBounds(const Bridging& bridging) const;

    // Resolved names: the last automatic name made while the item's source application ran, kept in
    // "MenuBarItemResolvedNames" under the normalised identifier (MenuBarItem+ResolvedNames.cpp).
    bool isEligibleForResolvedName() const;
    std::optional<std::string> resolvedName() const;
    static void refreshResolvedNames(std::span<const MenuBarItem> items, Workspace& workspace);

    // What one reading of the live items gives (MenuBarItem+EnumerationSnapshot.h).
    struct EnumerationSnapshot;
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarItem> {
    std::size_t operator()(const vell::MenuBarItem& item) const noexcept { return item.hash(); }
};
