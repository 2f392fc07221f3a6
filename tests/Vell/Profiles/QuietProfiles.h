#pragma once

#include "Vell/Profiles/ProfileManager.h"

#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// Stores a file for each profile, named, asking for no relaunch, and has the manager run every hook as nothing.
inline void storeQuietProfiles(ProfileManager& profiles, const std::vector<std::pair<UUID, std::string>>& named) {
    profiles.hookRun = [](std::optional<HookScript>, HookRunner::Context, std::filesystem::path) -> Task<void> {
        co_return;
    };
    for (const auto& [id, name] : named) {
        Profile profile{id, name, {}};
        profile.confirmSpacingRelaunch = false;
        profiles.saveProfile(profile);
    }
}

}  // namespace vell::test
