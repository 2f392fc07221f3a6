#pragma once

#include "Simulator/Model/PolledSystemState.h"

#include <array>
#include <optional>
#include <string_view>

namespace vell::sim {

// The permissions and decisions as the protocol, scenarios and vell-sim write them, in the order of the enums.
inline constexpr std::array<std::string_view, 2> kAskedPermissionNames = {"focusStatus", "location"};
inline constexpr std::array<std::string_view, 3> kPermissionDecisionNames = {"not-determined", "denied", "authorized"};

inline std::string_view askedPermissionName(AskedPermission permission) {
    return kAskedPermissionNames[static_cast<std::size_t>(permission)];
}
inline std::string_view permissionDecisionName(PermissionDecision decision) {
    return kPermissionDecisionNames[static_cast<std::size_t>(decision)];
}

// None for a name that is none of them.
template <class Enum, std::size_t count>
std::optional<Enum> namedIn(const std::array<std::string_view, count>& names, std::string_view name) {
    for (std::size_t index = 0; index < count; ++index) {
        if (names[index] == name) return static_cast<Enum>(index);
    }
    return std::nullopt;
}

// The status the platform reports for a decision: INFocusStatusAuthorizationStatus and CLAuthorizationStatus
// share these values (0 not determined, 2 denied, 3 authorized).
inline int permissionStatusValue(PermissionDecision decision) {
    constexpr std::array<int, 3> kValues = {0, 2, 3};
    return kValues[static_cast<std::size_t>(decision)];
}

}  // namespace vell::sim
