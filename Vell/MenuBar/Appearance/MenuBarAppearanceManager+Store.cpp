/*
 * Replaces the shared configuration or the transient preview. The first is saved and recomputed
 * through saveConfiguration; the second is passed on to previewConfigurationDidChange and not
 * written to the defaults.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

void MenuBarAppearanceManager::setConfiguration(MenuBarAppearanceConfigurationV2 replacement) {
    requireMainActor();
    configuration.set(std::move(replacement));
    saveConfiguration();
}

void MenuBarAppearanceManager::setPreviewConfiguration(std::optional<MenuBarAppearancePartialConfiguration> preview) {
    requireMainActor();
    previewConfiguration.set(std::move(preview));
    previewConfigurationDidChange();
}

}  // namespace vell
