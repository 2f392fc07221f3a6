/*
 * Each setter updates its observable first, then runs the step that follows: a save for the
 * configuration, a hook for the preview.
 */
#include "Vell/MenuBar/MenuBarAppearanceManager.h"

namespace vell {

void MenuBarAppearanceManager::setConfiguration(MenuBarAppearanceConfigurationV2 replacement) {
    configuration.set(std::move(replacement));
    saveConfiguration();
}

void MenuBarAppearanceManager::setPreviewConfiguration(std::optional<MenuBarAppearancePartialConfiguration> preview) {
    previewConfiguration.set(std::move(preview));
    previewConfigurationDidChange();
}

}  // namespace vell
