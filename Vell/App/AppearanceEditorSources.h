#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"

namespace vell {

class AppState;
class Host;
class MenuBarManager;
class Workspace;

// What each of the application's appearance editors, the popover's and the Appearance pane's, reads: the state's
// one appearance manager, the host and workspace given, the menu-bar manager's word that the system hides the menu
// bar, and the secondary context menu option of the state's settings. All must outlive the editors.
MenuBarAppearanceEditorSources appearanceEditorSources(AppState& appState, MenuBarManager& menuBar, Host& host,
                                                       Workspace& workspace);

}  // namespace vell
