/*
 * Reads a settings change out of a dictionary of mixed value types, converting each entry
 * independently.
 */
#include "Vell/Vocabulary/ExternalSettingsChange.h"

#include "Platform/Defaults/PlistValueConversion.h"

namespace vell {

namespace {

// An absent key and a value `convert` turns down both end as an empty optional of the type
// `convert` returns.
template <class Convert>
auto entry(const PlistDictionary& userInfo, std::string_view key, Convert convert) -> decltype(convert(PlistValue(0))) {
    const auto found = userInfo.find(key);
    if (found == userInfo.end()) return std::nullopt;
    return convert(found->second);
}

}  // namespace

std::optional<ExternalSettingsChange> ExternalSettingsChange::fromUserInfo(const PlistDictionary& userInfo) {
    auto key = entry(userInfo, "key", asString);
    // Only the key is essential: a change with no readable value is still returned.
    if (!key) return std::nullopt;
    return ExternalSettingsChange{std::move(*key), entry(userInfo, "value", asBool),
                                  entry(userInfo, "doubleValue", asReal), entry(userInfo, "rawEnumValue", asInteger)};
}

}  // namespace vell
