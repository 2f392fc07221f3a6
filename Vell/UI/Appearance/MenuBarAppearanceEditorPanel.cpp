#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanel.h"

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/Concurrency/MainActor.h"

namespace vell {

void MenuBarAppearanceEditorPanel::performSetup(Content content) {
    requireMainActor();
    observations_.cancelAll();
    MenuBarEditorPopover::performSetup(std::move(content.presentation), std::move(content.editor));
    // The colour panel opened from the editor goes with it.
    didClose = [colorPanel = std::move(content.colorPanel)] { colorPanel().close(); };
    observations_.add(content.observeConfiguration([this] { resize(); }));
}

}  // namespace vell
