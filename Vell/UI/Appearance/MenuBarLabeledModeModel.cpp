/*
 * Narrows a binding of the whole configuration to its light or dark part, as fixed at
 * construction.
 */
#include "Vell/UI/Appearance/MenuBarLabeledModeModel.h"

namespace vell {

MenuBarLabeledModeModel::MenuBarLabeledModeModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                 SystemAppearance appearance, Host& host)
    : configuration_(std::move(configuration)), appearance_(appearance), watch_(host) {}

// The part is chosen by the mode being edited, not by what the system shows, so a switch of the
// system leaves the edited mode unchanged.
ViewBinding<MenuBarAppearancePartialConfiguration> MenuBarLabeledModeModel::mode() const {
    return memberBinding(configuration_, appearance_ == SystemAppearance::light
                                             ? &MenuBarAppearanceConfigurationV2::lightModeConfiguration
                                             : &MenuBarAppearanceConfigurationV2::darkModeConfiguration);
}

}  // namespace vell
