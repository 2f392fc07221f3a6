#include "Vell/Profiles/ProfileManager.h"

#include "Vell/Foundation/Defaults.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vell {

ProfileManager::ProfileManager(std::filesystem::path profilesDirectory, UserDefaults* defaults)
    : defaults_(defaults ? *defaults : Defaults::store()), profilesDirectory_(std::move(profilesDirectory)) {}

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

Profile ProfileManager::loadProfile(const UUID& id) const {
    const std::filesystem::path file = profileFile(id);
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream contents;
    if (stream) contents << stream.rdbuf();
    if (!stream || stream.bad()) {
        throw ProfileReadError("cannot read " + file.string() + ": " + std::generic_category().message(errno));
    }
    return decoder_.decode(contents.str());
}

bool ProfileManager::acceptsMenuChoice(const UUID& id) const {
    return !isApplyingLayout() && activeProfileID.get() != id;
}

void ProfileManager::switchToProfile(const UUID& id, const Profile& profile) {
    const std::optional<UUID> previousProfileID = activeProfileID.get();
    activeProfileID.set(id);
    applyProfile(profile, previousProfileID, false);
}

void ProfileManager::applyProfile(const Profile& profile, std::optional<UUID> /*previousProfileID*/,
                                  bool /*applySpacing*/) {
    log_.info("applyProfile entered: name=" + profile.name);
    PlistDictionary itemHotkeys;
    for (const auto& [identifier, data] : profile.menuBarLayout.itemHotkeys.value_or(
             std::map<std::string, std::vector<std::uint8_t>>{})) {
        itemHotkeys.emplace(identifier, PlistData(data));
    }
    PlistDictionary customNames;
    for (const auto& [identifier, name] : profile.menuBarLayout.customNames) customNames.emplace(identifier, name);
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarItemHotkeys), std::move(itemHotkeys));
    defaults_.set(Defaults::rawValue(Defaults::Key::menuBarItemCustomNames), std::move(customNames));
    itemHotkeysWritten_.send({});
}

bool ProfileManager::updateActiveProfileSectionOrder(const std::string& /*sectionKey*/,
                                                     const std::vector<std::string>& /*identifiers*/) {
    log_.error("updateActiveProfileSectionOrder failed: no active profile");
    return false;
}

}  // namespace vell
