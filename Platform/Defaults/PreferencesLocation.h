#pragma once

#include "Platform/Defaults/DefaultsDomain.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vell {

// The Preferences folder: $XDG_CONFIG_HOME/Vell/Preferences, where XDG_CONFIG_HOME is ~/.config when unset.
// Read from the environment on every call so that tests can move it.
std::filesystem::path preferencesDirectory();

// Names this machine in current-host file names: the contents of /etc/machine-id, or a fixed identifier where
// the machine has none.
std::string currentHostIdentifier();

// The file that stores a domain, laid out as macOS lays out ~/Library/Preferences:
//   <domain>.plist, .GlobalPreferences.plist for the global domain,
//   ByHost/<domain>.<host>.plist and ByHost/.GlobalPreferences.<host>.plist for current-host domains.
// Throws std::invalid_argument for a name that is not a single file-name component.
std::filesystem::path preferencesFilePath(const DefaultsDomain& domain);

// The names of the domains stored in the Preferences folder for any host, sorted, without the global domain
// (as `defaults domains` lists them).
std::vector<std::string> storedDomainNames();

}  // namespace vell
