/*
 * Translates changes of the pressed state into writes of the manager's preview; the destructor
 * takes the same path as a release.
 */
#include "Vell/UI/Appearance/PreviewButtonModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

namespace vell {

PreviewButtonModel::PreviewButtonModel(MenuBarAppearanceManager& manager, SystemAppearance appearance)
    : manager_(manager), appearance_(appearance) {
    requireMainActor();
}

PreviewButtonModel::~PreviewButtonModel() { setPressed(false); }

void PreviewButtonModel::setPressed(bool pressed) {
    requireMainActor();
    // Thanks to this return, destroying a model that isn't pressed leaves alone a preview set
    // through another one.
    if (pressed == isPressed_) return;
    isPressed_ = pressed;
    if (!pressed) return manager_.setPreviewConfiguration(std::nullopt);
    // Read once, at the press: this class does not carry later configuration changes into a
    // preview already held.
    const MenuBarAppearanceConfigurationV2 inForce = manager_.effectiveConfiguration.get();
    manager_.setPreviewConfiguration(appearance_ == SystemAppearance::dark ? inForce.darkModeConfiguration
                                                                           : inForce.lightModeConfiguration);
}

}  // namespace vell
