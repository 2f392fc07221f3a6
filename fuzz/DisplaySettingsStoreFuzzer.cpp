// The stored per-display settings as bytes: "DisplayZelBarConfigurations", "KnownDisplays" and
// "GlobalDisplayConfiguration" read entry by entry or fail as a whole, and whatever reads is stored and read again
// as the same values, within the clamps.
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

// Both ends are inclusive: 2 and 10 columns pass, 11 fails, and the spacing offset may be negative
// down to -16.
bool withinClamps(const DisplayZelBarConfiguration& configuration) {
    return configuration.gridColumns >= 2 && configuration.gridColumns <= 10 &&
           configuration.itemSpacingOffset >= -16 && configuration.itemSpacingOffset <= 16;
}

void checkConfigurations(const PlistData& data) {
    DisplayKeyedEntries<DisplayZelBarConfiguration> decoded;
    // Only this error counts as a refusal; another exception type leaves the fuzzer uncaught and
    // stops the run as a failure.
    try {
        decoded = decodeDisplayConfigurations(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    for (const auto& [uuid, configuration] : decoded.entries) fuzz::require(withinClamps(configuration), "clamped");
    // Only the readable entries are encoded, so the second pass must report nothing unreadable
    // even when the first one did.
    const auto again = decodeDisplayConfigurations(encodeDisplayConfigurations(decoded.entries));
    fuzz::require(again.entries == decoded.entries && again.unreadable.empty(), "configurations read back equal");
}

void checkKnownDisplays(const PlistData& data) {
    DisplayKeyedEntries<KnownDisplay> decoded;
    try {
        decoded = decodeKnownDisplays(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    const auto again = decodeKnownDisplays(encodeKnownDisplays(decoded.entries));
    fuzz::require(again.entries == decoded.entries && again.unreadable.empty(), "known displays read back equal");
}

// A single configuration has no list of unreadable entries, so it either decodes whole or throws.
void checkTemplate(const PlistData& data) {
    DisplayZelBarConfiguration decoded;
    try {
        decoded = decodeDisplayConfiguration(data);
    } catch (const SettingsDecodingError&) {
        return;
    }
    fuzz::require(withinClamps(decoded), "template clamped");
    // This second decode stands outside the try, so refusing bytes the encoder has just made is a
    // failure, not an early return.
    fuzz::require(decodeDisplayConfiguration(encodeDisplayConfiguration(decoded)) == decoded, "template reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PlistData bytes(data, data + size);
    // Each check catches its own refusal, so bytes that one decoder rejects still reach the next.
    checkConfigurations(bytes);
    checkKnownDisplays(bytes);
    checkTemplate(bytes);
    return 0;
}
