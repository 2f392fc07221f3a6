#include "Vell/MenuBar/MenuBarAppearanceManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/MenuBar/MenuBarAppearanceCoding.h"

namespace vell {

void MenuBarAppearanceManager::setConfiguration(MenuBarAppearanceConfigurationV2 replacement) {
    configuration.set(std::move(replacement));
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarAppearanceConfigurationV2),
                  encodeMenuBarAppearanceConfigurationData(configuration.get()));
}

}  // namespace vell
