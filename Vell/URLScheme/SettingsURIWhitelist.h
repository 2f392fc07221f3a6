#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/Defaults.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class Workspace;

}  // namespace vell

namespace vell::SettingsURIHandler {

// The applications that may send settings commands: their bundle identifiers under "SettingsURIWhitelist", in
// the order added, and the developer team each was signed by when it was allowed, as the JSON of a map from
// bundle identifier to team identifier under "SettingsURISigningIdentities". A listed application without a
// recorded team counts as allowed while it is unsigned. Main thread only; logs under "SettingsURIHandler".

using SigningIdentities = std::map<std::string, std::string>;

// Empty when nothing is stored, or anything but a list of texts.
std::vector<std::string> loadWhitelist(const UserDefaults& defaults = Defaults::store());

// Empty when nothing, or nothing readable, is stored.
SigningIdentities loadSigningIdentities(const UserDefaults& defaults = Defaults::store());
void saveSigningIdentities(const SigningIdentities& identities, UserDefaults& defaults = Defaults::store());

// Lists the bundle identifier when it is not listed yet and records the team it was signed by, if any, when
// that differs from the recorded one; posts settingsURIWhitelistDidChange on `center` after any change. An
// application listed already and given no team changes nothing.
void addToWhitelist(const std::string& bundleIdentifier, const std::optional<std::string>& teamIdentifier,
                    NotificationCenter& center, UserDefaults& defaults = Defaults::store());

// Takes the bundle identifier off the list and forgets its team, writing both keys back even when it was not
// listed, then posts settingsURIWhitelistDidChange on `center`.
void removeFromWhitelist(const std::string& bundleIdentifier, NotificationCenter& center,
                         UserDefaults& defaults = Defaults::store());

// The name the person knows the application by: the localised name of the first running application with the
// bundle identifier, else the bundle name of the installed one; none when neither gives one.
std::optional<std::string> appInfo(const std::string& bundleIdentifier, Workspace& workspace);

}  // namespace vell::SettingsURIHandler
