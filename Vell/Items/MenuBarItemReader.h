#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/MenuBarWindowListOption.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/MenuBarItemResolution.h"
#include "Vell/Items/ProcessGeneration.h"
#include "Vell/Items/WindowNamespaceUUIDs.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vell {

namespace Pellis {
class Connection;
}

// Reads the live menu-bar items: the window server's item windows, the workspace's applications, the item
// service's source processes, the stored seeds in the defaults, and the UUID namespaces it keeps for windows
// that need one. One for the application, made where its managers are assembled and outliving them; the
// facilities it is given outlive it. Main actor; nothing here fails or retries: a failure of the window server
// or the item service leaves fewer items or items without a source process.
class MenuBarItemReader {
public:
    MenuBarItemReader(Bridging bridging, Workspace& workspace, Pellis::Connection& itemService, UserDefaults& defaults);
    MenuBarItemReader(const MenuBarItemReader&) = delete;
    MenuBarItemReader& operator=(const MenuBarItemReader&) = delete;

    const Bridging& bridging() const { return bridging_; }
    Workspace& workspace() const { return workspace_; }
    Pellis::Connection& itemService() const { return itemService_; }
    // The namespaces given so far, kept while their windows exist.
    WindowNamespaceUUIDs& namespaceUUIDs() { return namespaceUUIDs_; }

    // A resolution pass over the reader's workspace and namespaces.
    MenuBarItemResolution resolution();
    // The item of one window with that source process and instance index, resolved on its own.
    MenuBarItem resolved(const WindowInfo& windowInfo, std::optional<ProcessID> sourcePID,
                         std::int64_t instanceIndex = 0);
    // An item for one of the application's own windows; none when the window is gone.
    std::optional<MenuBarItem> ownWindow(WindowID windowID);
    // An item for one of the application's own windows from a record already read.
    MenuBarItem ownWindow(const WindowInfo& window);
    // The running Control Center with the latest launch date; none when it is not running.
    std::optional<ProcessGeneration> currentControlCenter() const;

    // The items of every display, or of one, in window-list order, with their source processes from the item
    // service (one request per pass), from stored seeds and by title, and numbered where they share a name
    // (MenuBarItemReader+Enumeration.cpp).
    Task<MenuBarItem::EnumerationSnapshot> getMenuBarItems(std::optional<DisplayID> display,
                                                           MenuBarWindowListOption option, bool resolveSourcePID);
    // The snapshot's items alone.
    Task<std::vector<MenuBarItem>> currentItems(std::optional<DisplayID> display, MenuBarWindowListOption option,
                                                bool resolveSourcePID);
    // The records of the menu-bar item windows; with a display, those whose vertical centre lies on it.
    std::vector<WindowInfo> getMenuBarItemWindows(std::optional<DisplayID> display,
                                                  MenuBarWindowListOption option) const;
    // The items whose windows still exist, rebuilt from fresh records and source processes with their instance
    // indices kept (MenuBarItemReader+RefreshedItems.cpp).
    Task<std::vector<MenuBarItem>> refreshedItems(std::vector<MenuBarItem> items);

private:
    // Every window but the application's own dividers goes to the item service in one request; seeds fill what
    // it left open while the same Control Center runs; titles lend resolved processes to the rest.
    Task<MenuBarItem::EnumerationSnapshot> getMenuBarItemsResolved(std::vector<WindowInfo> windows);
    // Only the application's own dividers get a source process; nothing is asked or restored.
    MenuBarItem::EnumerationSnapshot getMenuBarItemsExperimental(std::span<const WindowInfo> windows);

    const Bridging bridging_;
    Workspace& workspace_;
    Pellis::Connection& itemService_;
    UserDefaults& defaults_;
    WindowNamespaceUUIDs namespaceUUIDs_;
};

}  // namespace vell
