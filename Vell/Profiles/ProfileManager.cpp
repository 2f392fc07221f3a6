#include "Vell/Profiles/ProfileManager.h"

#include <cstdlib>

namespace vell {

ProfileManager::ProfileManager(std::filesystem::path profilesDirectory)
    : profilesDirectory_(std::move(profilesDirectory)) {}

std::filesystem::path ProfileManager::defaultProfilesDirectory() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path applicationSupport = dataHome && *dataHome ? std::filesystem::path(dataHome)
        : std::filesystem::path(home ? home : "") / ".local" / "share";
    return applicationSupport / "Vell" / "Profiles";
}

std::filesystem::path ProfileManager::profileFile(const UUID& id) const {
    return profilesDirectory_ / (id.string() + ".json");
}

bool ProfileManager::updateActiveProfileSectionOrder(const std::string& /*sectionKey*/,
                                                     const std::vector<std::string>& /*identifiers*/) {
    log_.error("updateActiveProfileSectionOrder failed: no active profile");
    return false;
}

}  // namespace vell
