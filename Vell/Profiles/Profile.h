#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"
#include "Vell/Profiles/AdvancedSettingsSnapshot.h"
#include "Vell/Profiles/GeneralSettingsSnapshot.h"
#include "Vell/Profiles/MenuBarLayoutSnapshot.h"
#include "Vell/Profiles/Records/ProfileMetadata.h"
#include "Vell/Settings/ProfileAutomation.h"
#include "Vell/Settings/SpacingProfileSaveScope.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// One stored profile: a named copy of the settings, the global hotkeys, the display configurations with the two
// spacing preferences, the appearance, the menu-bar layout and the profile's own hooks. Its first four fields are
// those of its manifest entry; the associations are not part of it.
struct Profile {
    UUID id;
    std::string name;
    WallInstant createdAt;
    WallInstant modifiedAt;
    GeneralSettingsSnapshot generalSettings;
    AdvancedSettingsSnapshot advancedSettings;
    // A hotkey action's raw value to the JSON of its key combination, as the settings keep them under "Hotkeys".
    std::map<std::string, std::vector<std::uint8_t>> hotkeys;
    DisplayConfigurations displayConfigurations;
    // What a profile without one reads as: the display template with 4 grid columns.
    DisplayZelBarConfiguration globalDisplayConfiguration;
    bool confirmSpacingRelaunch = true;
    SpacingProfileSaveScope unconfirmedSpacingProfileScope = SpacingProfileSaveScope::activeProfile;
    MenuBarAppearanceConfigurationV2 appearanceConfiguration = Defaults::defaultAppearanceConfiguration();
    MenuBarLayoutSnapshot menuBarLayout;
    std::optional<ProfileAutomation> automation;
};

}  // namespace vell
