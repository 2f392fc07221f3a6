#include "Vell/MenuBar/MenuBarAppearanceManager.h"

namespace vell {

// The overlay panels are not drawn yet: until they are, the configuration in force, the preview and the screens
// have nothing to bring into step.
void MenuBarAppearanceManager::reconcileOverlayPanels() {}

void MenuBarAppearanceManager::previewConfigurationDidChange() {}

void MenuBarAppearanceManager::screenParametersDidChange() {}

}  // namespace vell
