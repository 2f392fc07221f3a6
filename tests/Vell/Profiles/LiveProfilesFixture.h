#pragma once

#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace vell::test {

// A profile manager over a temporary folder and the test's settings domain, beside the live settings, the
// appearance and an item manager of an application state on a simulated Mac, in virtual time from
// 2025-03-02T10:00:00Z.
class LiveProfilesTest : public ItemManagerAppTest {
protected:
    static constexpr auto kLiveStart = std::chrono::sys_days(std::chrono::year(2025) / 3 / 2) + std::chrono::hours(10);

    LiveProfilesTest() { time.setWallTime(kLiveStart); }

    ProfileCaptureSources sources() { return {managers->settings(), managers->appearanceManager(), manager}; }
    std::filesystem::path profilesFolder() const { return folder.path() / "Profiles"; }
    // Stores a profile with `layout` under `id`, listed in the manifest.
    void storeProfile(const UUID& id, const std::string& name, MenuBarLayoutSnapshot layout = {}) {
        Profile profile{.id = id, .name = name, .createdAt = kLiveStart, .modifiedAt = kLiveStart};
        profile.menuBarLayout = std::move(layout);
        std::vector<ProfileMetadata> entries = profileStore.profiles.get();
        entries.push_back({.id = id, .name = name, .createdAt = kLiveStart, .modifiedAt = kLiveStart});
        profileStore.setProfiles(std::move(entries));
        profileStore.saveProfile(profile);
    }
    std::string fileOf(const UUID& id) const { return readFile(profileStore.profileFile(id)); }

    TemporaryFolder folder{"LiveProfiles"};
    CategoryLogLines profileLog{"ProfileManager"};
    ProfileManager profileStore{profilesFolder(), &defaults};
};

}  // namespace vell::test
