/*
 * Supplies the shared initial values of three settings, each built on first use and handed out by
 * const reference, so callers see one instance.
 */
#include "Vell/Foundation/Defaults.h"

namespace vell::Defaults {

const ControlItemImageSet& defaultZelIconSet() {
    static const ControlItemImageSet set = ControlItemImageSet::defaultImageSet();
    return set;
}

const std::map<std::string, DisplayZelBarConfiguration>& defaultDisplayConfigurations() {
    // Empty to begin with: no display has a configuration of its own.
    static const std::map<std::string, DisplayZelBarConfiguration> configurations;
    return configurations;
}

const MenuBarAppearanceConfigurationV2& defaultAppearanceConfiguration() {
    static const MenuBarAppearanceConfigurationV2 configuration =
        MenuBarAppearanceConfigurationV2::defaultConfiguration();
    return configuration;
}

}  // namespace vell::Defaults
