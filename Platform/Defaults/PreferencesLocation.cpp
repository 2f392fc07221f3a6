#include "Platform/Defaults/PreferencesLocation.h"

#include "Platform/Files/UserFolders.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace vell {

namespace {

constexpr std::string_view kGlobalFileStem = ".GlobalPreferences";
constexpr std::string_view kPlistExtension = ".plist";
constexpr std::string_view kFallbackHostIdentifier = "00000000-0000-0000-0000-000000000000";

std::filesystem::path configurationHome() {
    return absoluteEnvironmentPath("XDG_CONFIG_HOME").value_or(homeDirectory() / ".config");
}

bool isFileNameComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string fileStem(std::string_view domainName) {
    if (domainName == kGlobalDomainName) {
        return std::string(kGlobalFileStem);
    }
    if (!isFileNameComponent(domainName)) {
        throw std::invalid_argument("not a preferences domain name: \"" + std::string(domainName) + "\"");
    }
    return std::string(domainName);
}

bool isDomainFile(const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    return entry.is_regular_file(error) && name.ends_with(kPlistExtension) &&
           name != std::string(kGlobalFileStem) + std::string(kPlistExtension);
}

}  // namespace

std::filesystem::path preferencesDirectory() { return configurationHome() / "Vell" / "Preferences"; }

std::string currentHostIdentifier() {
    std::ifstream file("/etc/machine-id");
    std::string identifier;
    if (file >> identifier && isFileNameComponent(identifier)) {
        return identifier;
    }
    return std::string(kFallbackHostIdentifier);
}

std::filesystem::path preferencesFilePath(const DefaultsDomain& domain) {
    const std::string stem = fileStem(domain.name);
    switch (domain.host) {
        case PreferencesHost::any: return preferencesDirectory() / (stem + std::string(kPlistExtension));
        case PreferencesHost::current:
            return preferencesDirectory() / "ByHost" /
                   (stem + "." + currentHostIdentifier() + std::string(kPlistExtension));
    }
    throw std::invalid_argument("unknown preferences host");
}

std::vector<std::string> storedDomainNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(preferencesDirectory(), error)) {
        if (isDomainFile(entry)) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vell
