/*
 * Keeps which applications may send settings commands, and the team each was signed by, as two
 * separate values in the defaults store. Nothing is cached: a change loads the stored value, edits
 * the copy and writes it back whole. The two functions that change the list require the main
 * actor, so two such sequences cannot interleave and lose an entry. They post their notification
 * after the writes, so an observer that loads the list again finds the new state.
 */
#include "Vell/URLScheme/SettingsURIWhitelist.h"

#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/URLScheme/SettingsURIHandlerLog.h"

#include <algorithm>

namespace vell::SettingsURIHandler {

namespace {

std::string_view whitelistKey() { return Defaults::rawValue(Defaults::Key::settingsURIWhitelist); }
std::string_view identitiesKey() { return Defaults::rawValue(Defaults::Key::settingsURISigningIdentities); }

void saveWhitelist(const std::vector<std::string>& whitelist, UserDefaults& defaults) {
    PlistArray array;
    for (const std::string& bundleIdentifier : whitelist) array.emplace_back(bundleIdentifier);
    defaults.set(whitelistKey(), std::move(array));
}

void logAdded(const std::string& bundleIdentifier, const std::string& team) {
    diagLog().info("Settings URI: Added " + bundleIdentifier + " to whitelist (team: " + team + ")");
}

}  // namespace

std::vector<std::string> loadWhitelist(const UserDefaults& defaults) {
    const auto stored = defaults.arrayValue(whitelistKey());
    if (!stored) return {};
    std::vector<std::string> whitelist;
    // One entry of another type empties the whole result, even after good ones: a stored ["com.a",
    // 5] reads as no entries, not as ["com.a"].
    for (const PlistValue& entry : *stored) {
        const auto bundleIdentifier = asString(entry);
        if (!bundleIdentifier) return {};  // a list of anything but texts is no list of identifiers
        whitelist.push_back(*bundleIdentifier);
    }
    return whitelist;
}

SigningIdentities loadSigningIdentities(const UserDefaults& defaults) {
    const auto data = defaults.dataValue(identitiesKey());
    if (!data) return {};
    try {
        // Malformed JSON fails in the parse and JSON of another shape, such as a list, fails in
        // the conversion; both errors derive from the one exception type caught below.
        return nlohmann::json::parse(data->begin(), data->end()).get<SigningIdentities>();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

void saveSigningIdentities(const SigningIdentities& identities, UserDefaults& defaults) {
    std::string text;
    // The text is made in full before the store is touched, so a failure here leaves the
    // identities stored before as they were.
    try {
        text = nlohmann::json(identities).dump();
    } catch (const nlohmann::json::exception&) {
        return;  // a text that is not UTF-8
    }
    defaults.set(identitiesKey(), PlistData(text.begin(), text.end()));
}

void addToWhitelist(const std::string& bundleIdentifier, const std::optional<std::string>& teamIdentifier,
                    NotificationCenter& center, UserDefaults& defaults) {
    requireMainActor();
    std::vector<std::string> whitelist = loadWhitelist(defaults);
    // Taken before the list is extended: the branches below use it to tell a new entry from one
    // that was there already.
    const bool listed = std::find(whitelist.begin(), whitelist.end(), bundleIdentifier) != whitelist.end();
    if (!listed) {
        whitelist.push_back(bundleIdentifier);
        saveWhitelist(whitelist, defaults);
    }
    SigningIdentities identities = loadSigningIdentities(defaults);
    const auto recorded = identities.find(bundleIdentifier);
    // An absent team records nothing and does not erase a recorded one. For a listed application
    // with team "A", passing no team or "A" returns early, while passing "B" replaces the record
    // and logs it as recorded, not as added.
    if (!teamIdentifier) {
        if (listed) return;
        logAdded(bundleIdentifier, "unsigned");
    } else if (recorded != identities.end() && recorded->second == *teamIdentifier) {
        if (listed) return;
        logAdded(bundleIdentifier, *teamIdentifier);
    } else {
        identities[bundleIdentifier] = *teamIdentifier;
        saveSigningIdentities(identities, defaults);
        if (listed) {
            diagLog().info("Settings URI: Recorded signing identity for " + bundleIdentifier + " (team: " +
                           *teamIdentifier + ")");
        } else {
            logAdded(bundleIdentifier, *teamIdentifier);
        }
    }
    // The two early returns above are the calls that change nothing, so observers are told only
    // when the identifier was newly listed or came with a team other than the recorded one.
    center.post(std::string(notificationNames::settingsURIWhitelistDidChange));
}

void removeFromWhitelist(const std::string& bundleIdentifier, NotificationCenter& center, UserDefaults& defaults) {
    requireMainActor();
    std::vector<std::string> whitelist = loadWhitelist(defaults);
    // Takes out every copy of the identifier, since loading does not filter duplicates from a
    // stored list.
    std::erase(whitelist, bundleIdentifier);
    saveWhitelist(whitelist, defaults);
    SigningIdentities identities = loadSigningIdentities(defaults);
    identities.erase(bundleIdentifier);
    saveSigningIdentities(identities, defaults);
    diagLog().info("Settings URI: Removed " + bundleIdentifier + " from whitelist");
    center.post(std::string(notificationNames::settingsURIWhitelistDidChange));
}

std::optional<std::string> appInfo(const std::string& bundleIdentifier, Workspace& workspace) {
    for (const RunningApplication& application : workspace.runningApplications()) {
        if (application.bundleIdentifier != bundleIdentifier) continue;
        if (application.localizedName.empty()) return std::nullopt;
        return application.localizedName;
    }
    // Reached only when no running application carries the identifier; without a path there is no
    // bundle to ask for a name.
    const auto path = workspace.applicationPath(bundleIdentifier);
    return path ? workspace.bundleName(*path) : std::nullopt;
}

}  // namespace vell::SettingsURIHandler
