// The JSON data the general and hotkeys settings store: the icon under "ZelIcon" and each hotkey's combination
// under "Hotkeys". Data either reads or fails with a decoding error, and what reads is written and read again as
// the same value.
#include "Platform/Coding/Base64.h"
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Input/KeyCombination.h"
#include "Vell/ItemManager/ControlItemImageCoding.h"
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

void checkBase64(std::string_view text) {
    const auto bytes = base64Decoded(text);
    if (bytes) fuzz::require(base64Decoded(base64Encoded(*bytes)) == bytes, "bytes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PlistData bytes(data, data + size);
    checkIcon(bytes);
    checkKeyCombination(bytes);
    checkBase64(fuzz::textOf(data, size));
    return 0;
}
