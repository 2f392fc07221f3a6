#pragma once

#include "Vell/MenuBar/MenuBarAppearanceEditorKit.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorModel.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorPanel.h"

#include <functional>

namespace vell {

// What the appearance editor's popover shows: the editor in its popover place, at the size the configuration in
// force gives it (under the application's appearance at that moment), resized at each change of that
// configuration; showing it runs `activateApplication`.
MenuBarAppearanceEditorPanel::Content menuBarAppearanceEditorPanelContent(MenuBarAppearanceEditorSources sources,
                                                                          MenuBarAppearanceEditorContext context,
                                                                          std::function<void()> activateApplication);

}  // namespace vell
