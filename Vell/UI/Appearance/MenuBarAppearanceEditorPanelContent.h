#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorPanel.h"

#include <functional>

namespace vell {

// What the appearance editor's popover shows: the editor in its popover place, at the size the configuration in
// force gives it (under the application's appearance at that moment), resized at each change of that
// configuration, presented as `presentation` says; its colour wells use the colour panel `colorPanel` answers,
// asked for as each editor is made.
MenuBarAppearanceEditorPanel::Content menuBarAppearanceEditorPanelContent(
    MenuBarAppearanceEditorSources sources, MenuBarEditorPopover::Presentation presentation,
    std::function<ColorPanel&()> colorPanel);

}  // namespace vell
