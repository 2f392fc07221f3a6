// The JSON data the general and hotkeys settings store: the icon under "ZelIcon" and each hotkey's combination
// under "Hotkeys". Data either reads or fails with a decoding error, and what reads is written and read again as
// the same value. The bytes of a custom icon become a picture or none. The item groups under
// "MenuBarItemGroups" read or fail with a decoding error; what reads is a normal set, and it is written and read
// again as the same set. The spacers under "MenuBarSpacers" read or fail with a
// decoding error, and what reads is written (unless a number has no JSON form) and read again as the same list.
// Any JSON document is tried as a colour, a gradient stop and a gradient, as the appearance settings and imported
// profiles hold them: it reads or fails with a decoding error, and what reads is written and read again as the same
// value. The appearance under "MenuBarAppearanceConfigurationV2" and the per-Space overrides under
// "MenuBarAppearanceSpaceOverrides" (the same configuration form as a profile's) read or fail with a decoding error,
// and what reads is written and read again as the same value, the Zel bar's look resolved from it in either
// appearance.
#include "Platform/Coding/Base64.h"
#include "Platform/Graphics/NSImage.h"
#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Input/KeyCombination.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"
#include "Vell/MenuBar/MenuBarSpacerCoding.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"
#include "Vell/Vocabulary/ZelColorCoding.h"
#include "Vell/Vocabulary/ZelGradientCoding.h"
#include "fuzz/Support/FuzzInput.h"

#include <set>
#include <string>

using namespace vell;

namespace {

void checkIcon(const PlistData& data) {
    ControlItemImageSet decoded;
    try {
        decoded = decodeControlItemImageSet(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    fuzz::require(decodeControlItemImageSet(encodeControlItemImageSet(decoded)) == decoded, "icon reads back");
}

void checkKeyCombination(const PlistData& data) {
    std::optional<KeyCombination> decoded;
    try {
        decoded = decodeOptionalKeyCombination(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    if (decoded) fuzz::require(decodeOptionalKeyCombination(encodeKeyCombination(*decoded)) == decoded, "combination reads back");
}

bool isNormalGroupSet(const MenuBarItemGroupSet& set) {
    std::set<std::string> members;
    for (const MenuBarItemGroup& group : set.groups) {
        if (group.memberIdentifiers.size() < 2) return false;
        if (group.name && (group.name->empty() || trimmingWhiteSpace(*group.name) != *group.name)) return false;
        for (const std::string& member : group.memberIdentifiers) {
            if (MenuBarItemTag::normalizedIdentifier(member) != member || !members.insert(member).second) return false;
        }
    }
    return set.version >= 1;
}

void checkGroups(const PlistData& data) {
    MenuBarItemGroupSet decoded;
    try {
        decoded = decodeMenuBarItemGroupSet(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    fuzz::require(isNormalGroupSet(decoded), "groups read normal");
    fuzz::require(decodeMenuBarItemGroupSet(encodeMenuBarItemGroupSet(decoded)) == decoded, "groups read back");
}

void checkSpacers(const PlistData& data) {
    std::vector<MenuBarSpacer> decoded;
    try {
        decoded = decodeMenuBarSpacers(data).spacers;
    } catch (const SettingsDecodingError&) {
        return;
    }
    PlistData encoded;
    try {
        encoded = encodeMenuBarSpacers(decoded);
    } catch (const SettingsEncodingError&) {
        return;
    }
    const StoredMenuBarSpacers readBack = decodeMenuBarSpacers(encoded);
    fuzz::require(readBack.spacers == decoded && readBack.refusals.empty(), "spacers read back");
}

template <class Decode, class Encode>
void checkReadsBack(const nlohmann::ordered_json& json, Decode decode, Encode encode, const char* what) {
    std::optional<decltype(decode(json))> decoded;
    try {
        decoded = decode(json);
    } catch (const SettingsDecodingError&) {
        return;
    }
    nlohmann::ordered_json encoded;
    try {
        encoded = encode(*decoded);
    } catch (const SettingsEncodingError&) {
        return;
    }
    fuzz::require(decode(nlohmann::ordered_json::parse(encoded.dump())) == *decoded, what);
}

void checkColorsAndGradients(std::string_view text) {
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded()) return;
    checkReadsBack(json, [](const auto& value) { return decodeZelColor(value); },
                   [](const ZelColor& color) { return encodeZelColor(color); }, "colour reads back");
    checkReadsBack(json, [](const auto& value) { return decodeColorStop(value); },
                   [](const ZelGradient::ColorStop& stop) { return encodeColorStop(stop); }, "stop reads back");
    checkReadsBack(json, [](const auto& value) { return decodeZelGradient(value); },
                   [](const ZelGradient& gradient) { return encodeZelGradient(gradient); }, "gradient reads back");
}

template <class Decode, class Encode>
void checkStoredAppearance(const PlistData& data, Decode decode, Encode encode, const char* what) {
    std::optional<decltype(decode(data))> decoded;
    try {
        decoded = decode(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    PlistData encoded;
    try {
        encoded = encode(*decoded);
    } catch (const SettingsEncodingError&) {
        return;
    }
    fuzz::require(decode(encoded) == *decoded, what);
}

void checkResolvedLook(const MenuBarAppearanceConfigurationV2& configuration) {
    for (const SystemAppearance appearance : {SystemAppearance::light, SystemAppearance::dark}) {
        const ResolvedVellBarAppearance look = ResolvedVellBarAppearance::of(configuration, appearance);
        const VellBarAppearance bar = VellBarAppearance::fromResolved(look);
        fuzz::require(bar.overridesMenuBar && bar.tintColor == look.tintColor, "an override starts from the look");
    }
}

void checkAppearance(const PlistData& data) {
    checkStoredAppearance(
        data, [](const PlistData& bytes) { return decodeMenuBarAppearanceConfigurationData(bytes); },
        [](const MenuBarAppearanceConfigurationV2& configuration) {
            checkResolvedLook(configuration);
            return encodeMenuBarAppearanceConfigurationData(configuration);
        },
        "appearance reads back");
    checkStoredAppearance(
        data, [](const PlistData& bytes) { return decodeMenuBarAppearanceSpaceOverridesData(bytes); },
        [](const MenuBarAppearanceSpaceOverrides& overrides) { return encodeMenuBarAppearanceSpaceOverridesData(overrides); },
        "overrides read back");
}

void checkIconData(const PlistData& data) {
    const auto picture = ControlItemImage::data(std::vector<std::uint8_t>(data.begin(), data.end())).nsImage(true);
    if (picture) fuzz::require(picture->isTemplate() && picture->size().width > 0, "a picture is a template with a size");
}

void checkBase64(std::string_view text) {
    const auto bytes = base64Decoded(text);
    if (bytes) fuzz::require(base64Decoded(base64Encoded(*bytes)) == bytes, "bytes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PlistData bytes(data, data + size);
    checkIcon(bytes);
    checkKeyCombination(bytes);
    checkGroups(bytes);
    checkSpacers(bytes);
    checkAppearance(bytes);
    checkIconData(bytes);
    checkBase64(fuzz::textOf(data, size));
    checkColorsAndGradients(fuzz::textOf(data, size));
    return 0;
}
