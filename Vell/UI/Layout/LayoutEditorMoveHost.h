#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"

namespace vell {

class MenuBarItemGroupManager;
class MenuBarItemImageCache;
class MenuBarItemManager;
class MenuBarManager;

// What the layout editor's moves ask of the application: the item manager they move and cache items with, the
// sections whose dividers they reveal (none before the menu-bar manager is made), the pictures they take again,
// the groups that move together, and the report of a failed move. The application state answers; a move holds
// it while it runs, its watchdogs and clean-ups only weakly. Main thread only.
class LayoutEditorMoveHost {
public:
    virtual MenuBarItemManager& layoutEditorItemManager() = 0;
    virtual MenuBarManager* layoutEditorMenuBarManager() = 0;
    virtual MenuBarItemImageCache& layoutEditorImageCache() = 0;
    virtual MenuBarItemGroupManager& layoutEditorItemGroups() = 0;
    // The report of the failure with a fresh reading of the active Space's menu bar.
    virtual Task<MoveFailureDiagnosticReport> moveFailureReport(MoveFailureDiagnosticReport::Failure failure) = 0;

protected:
    ~LayoutEditorMoveHost() = default;
};

}  // namespace vell
