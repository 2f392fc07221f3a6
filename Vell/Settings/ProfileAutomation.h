#pragma once

#include "Vell/Settings/HookScript.h"

#include <optional>

namespace vell {

// A profile's own hooks, stored inside the profile under "automation". An absent hook is left out of the JSON
// object; reading, a missing key or null gives an absent hook, while a hook that is present but does not read
// makes the whole record unreadable.
struct ProfileAutomation {
    std::optional<HookScript> preHook;
    std::optional<HookScript> postHook;

    bool isEmpty() const { return !preHook && !postHook; }
    bool operator==(const ProfileAutomation&) const = default;
};

void from_json(const nlohmann::json& json, ProfileAutomation& automation);
void to_json(nlohmann::json& json, const ProfileAutomation& automation);

}  // namespace vell
