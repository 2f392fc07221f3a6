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

// One menu-bar item as the system sees it at one moment: a status item's window with a stable identity, the
// process that owns the window, the application that really owns the item when known, and where the window
// was. A snapshot: fresh items come from a new enumeration, which settles the facts of every window first and
// builds each item once from them (MenuBarItemResolution.h). Reads the running applications and the window
// server through the platform bound to the process (PlatformBinding) and settings from the standard defaults.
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
    // The item of one window with that source process and instance index, resolved on its own.
    static MenuBarItem resolved(const WindowInfo& windowInfo, std::optional<ProcessID> sourcePID,
                                std::int64_t instanceIndex = 0);
    // An item for one of the application's own windows; none when the window is gone.
    static std::optional<MenuBarItem> ownWindow(WindowID windowID);

    // Tags equal, then every other field (bounds exactly).
    bool operator==(const MenuBarItem& other) const;
    std::size_t hash() const;

    // The running application's bundle identifier, else that of the bundle at its location, through the alias
    // table.
    static std::optional<std::string> bundleIdentifier(const RunningApplication& application);

    // The user's name for the item from "MenuBarItemCustomNames", looked up by the exact identifier.
    std::optional<std::string> customName() const;
    // The name shown to the user.
    std::string displayName() const;
    // The automatic name.
    std::string derivedDisplayName() const;
    // Display name " (" tag description ")".
    std::string description() const;
    // "<" tag description " (windowID: n)>".
    std::string logDescription() const;

    bool isMovable() const;
    bool isMovableWithResolvedSource() const;
    // For the layout editor, with the bounds of every screen.
    bool isMovable(std::span<const Rect> screenBounds) const;
    bool isResolvedControlCenterGenericItem() const;

    // The window's frame now, or `bounds` when the window server cannot tell.
    Rect currentBounds() const;

    // Resolved names: the last automatic name made while the item's source application ran, kept in
    // "MenuBarItemResolvedNames" under the normalised identifier (MenuBarItem+ResolvedNames.cpp).
    bool isEligibleForResolvedName() const;
    std::optional<std::string> resolvedName() const;
    static void refreshResolvedNames(std::span<const MenuBarItem> items);

    // Reading the live items (MenuBarItem+Enumeration.cpp). Main actor; nothing here fails or retries: a failure
    // of the window server or the item service leaves fewer items or items without a source process.
    struct EnumerationSnapshot;  // MenuBarItem+EnumerationSnapshot.h
    // The items of every display, or of one, in window-list order, with their source processes from the item
    // service (one request per pass), from stored seeds and by title, and numbered where they share a name.
    static Task<EnumerationSnapshot> getMenuBarItems(std::optional<DisplayID> display,
                                                     MenuBarWindowListOption option, bool resolveSourcePID);
    // The snapshot's items alone.
    static Task<std::vector<MenuBarItem>> currentItems(std::optional<DisplayID> display,
                                                       MenuBarWindowListOption option, bool resolveSourcePID);
    // The records of the menu-bar item windows; with a display, those whose vertical centre lies on it.
    static std::vector<WindowInfo> getMenuBarItemWindows(std::optional<DisplayID> display,
                                                         MenuBarWindowListOption option);
    // The items whose windows still exist, rebuilt from fresh records and source processes with their instance
    // indices kept (MenuBarItem+RefreshedItems.cpp).
    static Task<std::vector<MenuBarItem>> refreshedItems(std::vector<MenuBarItem> items);
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarItem> {
    std::size_t operator()(const vell::MenuBarItem& item) const noexcept { return item.hash(); }
};
