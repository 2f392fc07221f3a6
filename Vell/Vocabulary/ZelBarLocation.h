#pragma once

#include "Platform/Bundle/Bundle.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// Where the Zel bar opens; stored by its raw value. A case is its own identity in lists.
enum class ZelBarLocation : int {
    dynamic = 0,
    mousePointer = 1,
    zelIcon = 2,
    leftAligned = 3,
    rightAligned = 4,
};

namespace detail {
inline constexpr std::array<std::string_view, 5> kZelBarLocationNames = {"dynamic", "mousePointer", "zelIcon",
                                                                        "leftAligned", "rightAligned"};
inline constexpr std::array<std::string_view, 5> kZelBarLocationDigits = {"0", "1", "2", "3", "4"};
}  // namespace detail

// Every location, in raw-value order.
inline constexpr std::array<ZelBarLocation, 5> kAllZelBarLocations = {
    ZelBarLocation::dynamic, ZelBarLocation::mousePointer, ZelBarLocation::zelIcon, ZelBarLocation::leftAligned,
    ZelBarLocation::rightAligned};

// The case with this raw value; none for any other integer.
constexpr std::optional<ZelBarLocation> zelBarLocation(long long rawValue) {
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<ZelBarLocation>(rawValue);
}

// The location a settings URL names, by its case name or its decimal raw value, compared exactly; none for any
// other text.
constexpr std::optional<ZelBarLocation> zelBarLocation(std::string_view uriValue) {
    for (std::size_t index = 0; index < kAllZelBarLocations.size(); ++index) {
        if (uriValue == detail::kZelBarLocationNames[index] || uriValue == detail::kZelBarLocationDigits[index]) {
            return kAllZelBarLocations[index];
        }
    }
    return std::nullopt;
}

// The case's name, as the settings URL scheme writes it.
constexpr std::string_view caseName(ZelBarLocation location) {
    return detail::kZelBarLocationNames[static_cast<std::size_t>(location)];
}

// A location's title as the string catalogue keys it: the key, and for a key with a "%@" the text that fills it.
struct ZelBarLocationTitleKey {
    std::string_view key;
    std::optional<std::string> argument;

    // The title in the preferred language, from the main bundle's catalogue.
    std::string localized() const;
    bool operator==(const ZelBarLocationTitleKey&) const = default;
};

// The title the display pane's location picker shows; the Zel icon's names the application by the bundle's
// display name.
ZelBarLocationTitleKey localizedStringKey(ZelBarLocation location, const Bundle& bundle = Bundle::main());

// Coded as the bare raw value; decoding anything else throws nlohmann::json::type_error.
void to_json(nlohmann::json& json, ZelBarLocation location);
void from_json(const nlohmann::json& json, ZelBarLocation& location);

}  // namespace vell
