/*
 * Builds the editor panels for the menu bar and gives their ownership to the menu bar manager,
 * while the state keeps only a raw pointer. Without a manager nothing is built. The appearance
 * panel receives its content before the handover.
 */
#include "Vell/App/AppState.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/Platform.h"
#include "Vell/App/AppearanceEditorSources.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanelContent.h"
#include "Vell/UI/MenuBarEditorPanels.h"

namespace vell {

void AppState::setUpEditorPanels(Platform& platform) {
    if (!menuBarManager_) return;
    const MenuBarEditorPopover::Presentation presentation{platform.events(), platform.host(),
                                                          [this] { activate(std::nullopt); }};
    auto editors = std::make_unique<MenuBarEditorPanels>();
    editors->appearance().performSetup(menuBarAppearanceEditorPanelContent(
        appearanceEditorSources(*this, *menuBarManager_, platform.host(), platform.workspace()), presentation,
        []() -> ColorPanel& { return ColorPanel::shared(); }));
    // Read before the move below, which leaves the unique_ptr empty.
    editorPanels_ = editors.get();
    menuBarManager_->setEditors(std::move(editors));
}

}  // namespace vell
