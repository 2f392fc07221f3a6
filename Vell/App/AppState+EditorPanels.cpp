#include "Vell/App/AppState.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/Platform.h"
#include "Vell/App/AppearanceEditorSources.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorPanelContent.h"

namespace vell {

void AppState::setUpEditorPanels(Platform& platform) {
    if (!menuBarManager_) return;
    const MenuBarEditorPopover::Presentation presentation{platform.events(), platform.host(),
                                                          [this] { activate(std::nullopt); }};
    menuBarManager_->appearanceEditorPanel().performSetup(menuBarAppearanceEditorPanelContent(
        appearanceEditorSources(*this, *menuBarManager_, platform.host(), platform.workspace()), presentation,
        []() -> ColorPanel& { return ColorPanel::shared(); }));
}

}  // namespace vell
