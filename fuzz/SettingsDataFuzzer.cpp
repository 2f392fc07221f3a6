// The JSON data the general and hotkeys settings store: the icon under "ZelIcon" and each hotkey's combination
// under "Hotkeys". Data either reads or fails with a decoding error, and what reads is written and read again as
// the same value. The bytes of a custom icon become a picture or none. The item groups under
// "MenuBarItemGroups" read or fail with a decoding error. The spacers under "MenuBarSpacers" read or fail with a
// decoding error, and what reads is written (unless a number has no JSON form) and read again as the same list.
#include "Platform/Coding/Base64.h"
#include "Platform/Graphics/NSImage.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Input/KeyCombination.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"
#include "Vell/ItemManager/ControlItemImageCoding.h"
#include "Vell/MenuBar/MenuBarSpacerCoding.h"
#include "fuzz/Support/FuzzInput.h"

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

void checkGroups(const PlistData& data) {
    try {
        static_cast<void>(decodeMenuBarItemGroupSet(data));
    } catch (const SettingsDecodingError&) {
    }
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
    checkIconData(bytes);
    checkBase64(fuzz::textOf(data, size));
    return 0;
}
