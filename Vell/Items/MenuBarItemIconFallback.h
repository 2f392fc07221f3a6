#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>
#include <unordered_map>

namespace vell {

class Workspace;

// The application icon drawn for an item without a picture, or for every item when application icons are
// chosen: Control Center's for the system's three namespaces, else that of the item's source process. Icons come
// from the running applications of the workspace given, and each process's is looked up once, an icon it lacks
// included. Main thread only; the remembered icons live as long as the process.
class MenuBarItemIconFallback {
public:
    MenuBarItemIconFallback() = delete;

    // None for an item without a source process outside the three namespaces.
    static ImageRef fallbackIcon(Workspace& workspace, const MenuBarItem& item);
    // Forgets the icons of processes that are no longer running.
    static void pruneToRunningApplications(Workspace& workspace);
    static void removeIcon(ProcessID pid);

    // Control Center's icon: kept once found, looked up again while it is not.
    static ImageRef controlCenterIcon(Workspace& workspace);
    // The icon of the running application with the process identifier, or none, remembered either way.
    static ImageRef icon(Workspace& workspace, ProcessID pid);

private:
    static std::unordered_map<ProcessID, ImageRef>& iconCache();
    static ImageRef& storedControlCenterIcon();
};

}  // namespace vell
