/*
 * Ties the appearance editor to its popover by filling in the callbacks the panel runs later.
 * Nothing is built here: the editor is made when the popover calls `make`, and its size is worked
 * out at each call of `contentSize`. The closures hold references to the manager, host and event
 * system, which must outlive the content.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanelContent.h"

#include "Platform/Host/Host.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditor.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorSize.h"

namespace vell {

MenuBarAppearanceEditorPanel::Content menuBarAppearanceEditorPanelContent(
    MenuBarAppearanceEditorSources sources, MenuBarEditorPopover::Presentation presentation,
    std::function<ColorPanel&()> colorPanel) {
    MenuBarAppearanceManager& manager = sources.manager;
    Host& host = sources.host;
    // Read out before `presentation` is moved from below.
    EventSystem& events = presentation.events;
    return {
        .presentation = std::move(presentation),
        .colorPanel = colorPanel,
        .editor =
            {
                .make = [sources, &events, colorPanel](std::function<void()> onDone) -> QWidget* {
                    // Asks for the colour panel only now, so setting up the popover does not
                    // create it.
                    const MenuBarAppearanceEditorContext context{sources.manager, sources.host, events, colorPanel()};
                    return new MenuBarAppearanceEditor(sources, MenuBarAppearanceEditorLocation::panel,
                                                       std::move(onDone), context);
                },
                .contentSize = [&manager, &host] {
                    // A local copy, since the size function takes a pointer that must stay valid
                    // during the call.
                    const MenuBarAppearanceConfigurationV2 inForce = manager.effectiveConfiguration.get();
                    return menuBarAppearanceEditorContentSize(&inForce,
                                                              systemAppearance(host.effectiveAppearanceName()));
                },
            },
        .observeConfiguration = [&manager](std::function<void()> changed) {
            // The new value is dropped because the listener only needs the signal; `contentSize`
            // reads the configuration afresh.
            return manager.effectiveConfiguration.observe(
                [changed = std::move(changed)](const MenuBarAppearanceConfigurationV2&) { changed(); });
        },
    };
}

}  // namespace vell
