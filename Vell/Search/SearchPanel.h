#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Screens/Screen.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Search/MenuBarSearchItemID.h"
#include "Vell/Search/MenuBarSearchModel.h"
#include "Vell/Vocabulary/SystemAppearance.h"

#include <optional>

namespace vell {

class SearchPanelHost;

// The search panel as the rooms below its views reach it: the menu-bar manager keeps it, the application opens
// and closes it, and the search state and the content's model follow its screen, shown state and appearance and
// ask it to close, rename and look items up. It owns the search model. The views' panel (Search/Views)
// implements it; the application makes it and hands it to the menu-bar manager, which owns it. Main thread only.
class SearchPanel {
public:
    virtual ~SearchPanel() = default;
    SearchPanel(const SearchPanel&) = delete;
    SearchPanel& operator=(const SearchPanel&) = delete;

    // Gives the panel the application, which must outlive it, and installs the panel's observers and then the
    // model's. Once.
    virtual void setUp(SearchPanelHost& host) = 0;
    // Opens on the screen given, else the one under the pointer, else the main one; nothing without the
    // application or any screen. A show while open rebuilds the content and places it again.
    virtual void show(std::optional<Screen> screen) = 0;
    // Harmless when closed.
    virtual void close() = 0;
    // Closes, then the application comes forward and opens its settings window.
    virtual void closeAndOpenSettings() = 0;
    // Closes, then runs `work` as a task of the panel, which ends with it.
    virtual void closeAndThen(Task<void> work) = 0;
    // Ends once the panel's window no longer shows, or at the time limit; at once before its first show.
    virtual Task<void> untilInvisible(Duration timeLimit) const = 0;

    // Starts editing the selected item's custom name; nothing unless an item row is selected and its item is here.
    virtual void beginItemRename() = 0;
    // Stores the edited name for its item, or removes it when only blanks are left, and ends the edit.
    virtual void commitItemRename() = 0;
    // Ends the edit without storing it.
    virtual void endItemRename() = 0;
    // The current item a row names; none for a header or an item that has gone.
    virtual std::optional<MenuBarItem> menuBarItem(const MenuBarSearchItemID& row) const = 0;

    // Stores the panel's position once more as the application ends.
    virtual void applicationWillTerminate() const = 0;

    // Before the model, whose observers watch them.
    Observable<bool> isShown{false};
    // The screen the panel's window is on; none while it is closed.
    Observable<std::optional<Screen>> screen{std::nullopt};
    // The application's effective appearance, which the window and its content are drawn in.
    Observable<SystemAppearance> appearance{SystemAppearance::light};
    MenuBarSearchModel model;

protected:
    explicit SearchPanel(MenuBarSearchModel::Dependencies modelDependencies) : model(modelDependencies) {}
};

}  // namespace vell
