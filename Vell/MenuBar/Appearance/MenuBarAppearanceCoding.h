#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Defaults/PlistValue.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <map>
#include <string>

namespace vell {

// The one stored form of an appearance, wherever one is kept: the shared configuration, each Space's override and
// a profile's appearance. Each record is a JSON object whose members are its fields, written in declaration order;
// a partial configuration also writes "hasBorder", true when either of its borders is. Enumerations are their raw
// integers, colours and gradients their own stored forms (ZelColorCoding.h, ZelGradientCoding.h).
//
// Reading goes member by member: an absent or null member takes the built-in default, an unknown one is ignored,
// and "hasBorder" only stands in for a border flag that is absent. A member of the wrong JSON type (a number is no
// boolean; an integer is a number), an enumeration out of range, a shape info without both of its members, or a
// colour or gradient that does not read fails the whole read with SettingsDecodingError, whose message begins with
// the path of the failing member ("staticConfiguration.tintKind: Invalid MenuBarTintKind: 9"). Writing throws
// SettingsEncodingError for a colour or number that has no stored form.
//
// `path` is where the record stands in the document, for the messages.
nlohmann::ordered_json encodeMenuBarAppearancePartialConfiguration(
    const MenuBarAppearancePartialConfiguration& configuration, const std::string& path = {});
MenuBarAppearancePartialConfiguration decodeMenuBarAppearancePartialConfiguration(const nlohmann::ordered_json& object,
                                                                                  const std::string& path = {});

nlohmann::ordered_json encodeVellBarAppearance(const VellBarAppearance& appearance, const std::string& path = {});
VellBarAppearance decodeVellBarAppearance(const nlohmann::ordered_json& object, const std::string& path = {});

nlohmann::ordered_json encodeMenuBarAppearanceConfiguration(const MenuBarAppearanceConfigurationV2& configuration,
                                                            const std::string& path = {});
MenuBarAppearanceConfigurationV2 decodeMenuBarAppearanceConfiguration(const nlohmann::ordered_json& object,
                                                                      const std::string& path = {});

// Each Space's own configuration by its Space key; the empty object is no overrides.
using MenuBarAppearanceSpaceOverrides = std::map<std::string, MenuBarAppearanceConfigurationV2>;

nlohmann::ordered_json encodeMenuBarAppearanceSpaceOverrides(const MenuBarAppearanceSpaceOverrides& overrides);
MenuBarAppearanceSpaceOverrides decodeMenuBarAppearanceSpaceOverrides(const nlohmann::ordered_json& object);

// The settings values: the JSON text's bytes. Data that is no JSON, or no JSON object, fails to read.
PlistData encodeMenuBarAppearanceConfigurationData(const MenuBarAppearanceConfigurationV2& configuration);
MenuBarAppearanceConfigurationV2 decodeMenuBarAppearanceConfigurationData(const PlistData& data);
PlistData encodeMenuBarAppearanceSpaceOverridesData(const MenuBarAppearanceSpaceOverrides& overrides);
MenuBarAppearanceSpaceOverrides decodeMenuBarAppearanceSpaceOverridesData(const PlistData& data);

}  // namespace vell
