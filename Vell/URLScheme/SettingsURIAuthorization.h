#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/URLScheme/SettingsURISender.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace vell {

class Workspace;

}  // namespace vell

namespace vell::SettingsURIHandler {

// Whether the sender of a settings command may act: its bundle identifier must be on the whitelist, and its
// running code must still be signed as it was when the person allowed it (SettingsURIWhitelist.h). The identity
// is read from the sending process itself, never taken from the request. Main thread only; logs under
// "SettingsURIHandler".

// The signing identity of a sender's running code.
struct SignedByTeam {
    std::string teamIdentifier;
    bool operator==(const SignedByTeam&) const = default;
};
struct NoTeamIdentifier {  // unsigned, ad-hoc signed or platform code
    bool operator==(const NoTeamIdentifier&) const = default;
};
struct Unreadable {  // the code or its signing information could not be obtained
    bool operator==(const Unreadable&) const = default;
};
using SenderSigningIdentity = std::variant<SignedByTeam, NoTeamIdentifier, Unreadable>;

SenderSigningIdentity teamIdentifier(const SettingsURISender& sender, Workspace& workspace);

// Whether the sender, as it is signed now, matches the team recorded for it (none: allowed while unsigned).
bool signingIdentityMatches(const SettingsURISender& sender, const std::optional<std::string>& recordedTeam,
                            Workspace& workspace);

bool isAuthorized(const SettingsURISender& sender, Workspace& workspace, const UserDefaults& defaults = Defaults::store());

// Asks the person in an alert modal to the application whether the sender may control the settings, and returns
// at once: the main loop goes on while the alert waits. Allow whitelists the sender with the team it is signed by
// now and answers true, Deny answers false, through `answered` on the main thread.
void requestAuthorization(const SettingsURISender& sender, Workspace& workspace, NotificationCenter& center,
                          UserDefaults& defaults, std::function<void(bool allowed)> answered);

}  // namespace vell::SettingsURIHandler
