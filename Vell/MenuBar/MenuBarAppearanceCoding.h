#pragma once

#include "Vell/MenuBar/MenuBarAppearanceConfigurationV2.h"

#include <nlohmann/json.hpp>

#include <string>

// The one stored form of an appearance, wherever one is kept (the settings and the profiles): an object per record
// whose members are its field names, enumerations as their integer raw values, colours and gradients in their own
// forms (ZelColorCoding.h, ZelGradientCoding.h). Writers write every member; a partial configuration also writes
// "hasBorder", true when either border flag is. The configuration, partial configuration and bar appearance read
// leniently: a member that is absent or null takes the default record's value ("hasBorder" stands in for either
// border flag that is absent), a present one of the wrong type fails the whole read. Shape infos are strict.
//
// Decoding throws SettingsDecodingError whose text begins with the path of the failing member
// ("darkModeConfiguration.tintKind: Invalid MenuBarTintKind: 9"); encoding throws SettingsEncodingError for a
// colour or number JSON cannot hold.

namespace vell {

nlohmann::ordered_json encodeAppearanceConfiguration(const MenuBarAppearanceConfigurationV2& configuration,
                                                     const std::string& path = {});
MenuBarAppearanceConfigurationV2 decodeAppearanceConfiguration(const nlohmann::ordered_json& object,
                                                               const std::string& path = {});

}  // namespace vell
