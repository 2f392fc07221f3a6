/*
 * Connects the editor panel to the appearance manager, the host and the editor widget through a
 * set of callbacks. The panel calls them later, at each showing or configuration change, so they
 * read the state of that moment and not of the set-up.
 */
#include "Vell/MenuBar/MenuBarAppearanceEditorPanelContent.h"

#include "Platform/Host/Host.h"
#include "Vell/MenuBar/MenuBarAppearanceEditor.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorSize.h"
#include "Vell/MenuBar/MenuBarAppearanceManager.h"

namespace vell {

MenuBarAppearanceEditorPanel::Content menuBarAppearanceEditorPanelContent(MenuBarAppearanceEditorSources sources,
                                                                          MenuBarAppearanceEditorContext context,
                                                                          std::function<void()> activateApplication) {
    MenuBarAppearanceManager& manager = sources.manager;
    Host& host = sources.host;
    return {
        .events = context.events,
        .host = host,
        .colorPanel = context.panel,
        .makeEditor = [sources, context](std::function<void()> onDone) -> QWidget* {
            // Runs at each showing, long after this function has returned, so the lambda holds its
            // own copies of both parameters.
            return new MenuBarAppearanceEditor(sources, MenuBarAppearanceEditorLocation::panel, std::move(onDone),
                                               context);
        },
        .contentSize = [&manager, &host] {
            // Reads the configuration in force, not the stored one, and keeps a local copy whose
            // address is needed only for the call below.
            const MenuBarAppearanceConfigurationV2 inForce = manager.effectiveConfiguration.get();
            return menuBarAppearanceEditorContentSize(&inForce, systemAppearance(host.effectiveAppearanceName()));
        },
        .observeConfiguration = [&manager](std::function<void()> changed) {
            // The new value is dropped because the panel's callback asks contentSize again, which
            // reads it afresh.
            return manager.effectiveConfiguration.observe(
                [changed = std::move(changed)](const MenuBarAppearanceConfigurationV2&) { changed(); });
        },
        .activateApplication = std::move(activateApplication),
    };
}

}  // namespace vell
