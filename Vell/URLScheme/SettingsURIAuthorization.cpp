/*
 * Decides whether an application may use the settings URL scheme, and asks the user to allow one.
 * isAuthorized needs two things to hold: the sender's bundle identifier is on the stored
 * whitelist, and its present signature agrees with the team recorded for it. requestAuthorization
 * shows an alert and, when allowed, stores the identifier together with the team that isAuthorized
 * later compares. Both read the signature through teamIdentifier and must run on the main actor.
 */
#include "Vell/URLScheme/SettingsURIAuthorization.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"

#include <algorithm>

namespace vell::SettingsURIHandler {

namespace {

// Unreadable and NoTeamIdentifier both become nullopt here, so a caller that must tell them apart
// has to look at the identity itself.
std::optional<std::string> teamOf(const SenderSigningIdentity& identity) {
    if (const auto* signed_ = std::get_if<SignedByTeam>(&identity)) return signed_->teamIdentifier;
    return std::nullopt;
}

// Both parts are looked up in the catalogue as finished text, with the application name and the
// team already in place.
std::string informativeText(const std::string& applicationName, const std::optional<std::string>& team,
                            const StringCatalog& strings) {
    const std::string capabilities =
        "If granted, this app will be able to:\n\n\u2022 Read current settings and configurations\n\u2022 Turn "
        "features and options on or off\n\u2022 Adjust timing values (delays, intervals, timers)\n\u2022 Change how " +
        applicationName + " Bar behaves\n\u2022 Customize settings for each display\n\nThis permission stays active "
        "until removed in " + applicationName + "'s Automation settings.";
    const std::string signer = team ? "Signed by: " + *team : "Warning: This app is not code-signed.";
    return strings.localizedString(capabilities) + "\n\n" + strings.localizedString(signer);
}

}  // namespace

// Keeps a failed read apart from a successful read without a team, because signingIdentityMatches
// accepts only the second for an entry recorded without one.
SenderSigningIdentity teamIdentifier(const SettingsURISender& sender, Workspace& workspace) {
    const CodeSigningResult result = workspace.signingInformation(sender.processIdentifier);
    if (!result.information) {
        diagLog().debug("Settings URI: Failed to get signing info for " + sender.bundleIdentifier + ": " +
                        std::to_string(result.status));
        return Unreadable{};
    }
    if (result.information->teamIdentifier) return SignedByTeam{*result.information->teamIdentifier};
    diagLog().debug("Settings URI: No team identifier found for " + sender.bundleIdentifier);
    return NoTeamIdentifier{};
}

// With a recorded team the sender must have that same team now: recorded "A" against a current "B"
// is false. Without one the sender must still be readable and have no team, so an application that
// has gained a team since is refused until it is authorized again.
bool signingIdentityMatches(const SettingsURISender& sender, const std::optional<std::string>& recordedTeam,
                            Workspace& workspace) {
    const SenderSigningIdentity current = teamIdentifier(sender, workspace);
    const std::string& bundle = sender.bundleIdentifier;
    if (recordedTeam) {
        if (const auto team = teamOf(current)) return *team == *recordedTeam;
        // A sender without a team and one whose signature cannot be read both end here; neither
        // can stand for a recorded team.
        diagLog().warning("Settings URI: App " + bundle + " is unsigned but was authorized with team ID");
        return false;
    }
    if (std::holds_alternative<NoTeamIdentifier>(current)) return true;
    if (std::holds_alternative<Unreadable>(current)) {
        diagLog().warning("Settings URI: Cannot read the signing identity of " + bundle + "; refusing unsigned legacy entry");
    } else {
        diagLog().warning("Settings URI: App " + bundle + " is now signed but was authorized as unsigned");
    }
    return false;
}

bool isAuthorized(const SettingsURISender& sender, Workspace& workspace, const UserDefaults& defaults) {
    requireMainActor();
    const std::string& bundle = sender.bundleIdentifier;
    if (bundle.empty()) {
        diagLog().warning("Settings URI: No sender bundle ID provided");
        return false;
    }
    const std::vector<std::string> whitelist = loadWhitelist(defaults);
    // The signature is looked up only for a listed sender, so an unlisted one is turned away
    // before the workspace is asked. The match is on the exact identifier.
    if (std::find(whitelist.begin(), whitelist.end(), bundle) == whitelist.end()) {
        diagLog().debug("Settings URI: Unauthorized request from " + bundle);
        return false;
    }
    const SigningIdentities identities = loadSigningIdentities(defaults);
    const auto recorded = identities.find(bundle);
    // A listed application with no recorded identity gives nullopt, which signingIdentityMatches
    // treats as authorized without a team.
    const auto recordedTeam = recorded == identities.end() ? std::nullopt : std::optional(recorded->second);
    if (!signingIdentityMatches(sender, recordedTeam, workspace)) {
        diagLog().warning("Settings URI: Code signature mismatch for " + bundle);
        return false;
    }
    diagLog().debug("Settings URI: Authorized request from " + bundle);
    return true;
}

void requestAuthorization(const SettingsURISender& sender, Workspace& workspace, NotificationCenter& center,
                          UserDefaults& defaults, std::function<void(bool allowed)> answered) {
    requireMainActor();
    const std::string& bundle = sender.bundleIdentifier;
    // The bundle identifier stands in when no name is found.
    const std::string name = appInfo(bundle, workspace).value_or(bundle);
    // Read once, before the alert, and captured by value below: the team stored on approval is the
    // one the alert showed, even if the sender has quit by then.
    const std::optional<std::string> team = teamOf(teamIdentifier(sender, workspace));
    const StringCatalog& strings = StringCatalog::main();
    const std::string applicationName = displayName(Bundle::main());
    Alert alert;
    alert.alertStyle = AlertStyle::warning;
    alert.messageText = strings.localizedString("Allow \"" + name + "\" to control " + applicationName + " settings?");
    alert.informativeText = informativeText(applicationName, team, strings);
    // Must be added first, since the handler takes kAlertFirstButtonReturn as approval.
    alert.addButton(strings.localizedString("Allow"));
    alert.addButton(strings.localizedString("Deny"));
    // The centre and the defaults are the application's, which outlive every alert it shows.
    alert.beginModal([bundle, team, &center, &defaults, answered = std::move(answered)](ModalResponse response) {
        // Any response but the first button counts as a denial. Nothing is stored for it, so a
        // later request can ask again.
        if (response != kAlertFirstButtonReturn) {
            diagLog().info("Settings URI: User denied " + bundle);
            answered(false);
            return;
        }
        diagLog().info("Settings URI: User authorized " + bundle + " (team: " + team.value_or("unsigned") + ")");
        // Stored before the answer goes out, so that whatever the callback sets off comes after
        // the whitelist has been updated.
        addToWhitelist(bundle, team, center, defaults);
        answered(true);
    });
}

}  // namespace vell::SettingsURIHandler
