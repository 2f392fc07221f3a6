/*
 * Gathers what an appearance editor reads into one value, taken from the application state, the
 * menu-bar manager and the caller's facilities.
 */
#include "Vell/App/AppearanceEditorSources.h"

#include "Vell/App/AppState.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

namespace vell {

MenuBarAppearanceEditorSources appearanceEditorSources(AppState& appState, MenuBarManager& menuBar, Host& host,
                                                       Workspace& workspace) {
    AdvancedSettings& advanced = appState.settings().advanced();
    return {appState.appearanceManager(), host, workspace, menuBar.isMenuBarHiddenBySystemUserDefaults,
            [&advanced] { return advanced.enableSecondaryContextMenu.get(); }};
}

}  // namespace vell
