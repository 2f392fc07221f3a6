/*
 * Builds the list of allowed applications from the stored identifiers and keeps it in step with
 * the store. Construction, an announced change and an added entry all lead to
 * reloadWhitelistedApps, which rebuilds the whole list, sorts it and tells observers when the
 * identifiers differ. The switch is separate: it is read once and written by its setter.
 */
#include "Vell/Settings/AutomationSettings.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/URLScheme/SettingsURIWhitelist.h"

#include <algorithm>

namespace vell {

AutomationSettings::AutomationSettings(Workspace& workspace, NotificationCenter& notificationCenter,
                                       UserDefaults& defaults)
    : workspace_(workspace), notificationCenter_(notificationCenter), defaults_(defaults) {
    requireMainActor();
    bool stored = false;
    // An absent key leaves the property at false. Setting the property directly keeps the load
    // from writing the key.
    if (Defaults::readIfPresent(Defaults::Key::settingsURIEnabled, stored, defaults_)) {
        isSettingsURIEnabled_.set(stored);
    }
    reloadWhitelistedApps();
    // The subscription is this model's own, so no announcement reaches a model that is gone.
    whitelistDidChange_ =
        notificationCenter_.notifications(std::string(notificationNames::settingsURIWhitelistDidChange))
            .sink([this](const Notification&) { reloadWhitelistedApps(); });
}

void AutomationSettings::setSettingsURIEnabled(bool enabled) {
    requireMainActor();
    isSettingsURIEnabled_.set(enabled);
    defaults_.set(Defaults::rawValue(Defaults::Key::settingsURIEnabled), enabled);
}

AutomationSettings::WhitelistedApp AutomationSettings::entryFor(const std::string& bundleIdentifier) const {
    WhitelistedApp entry{bundleIdentifier, SettingsURIHandler::appInfo(bundleIdentifier, workspace_), nullptr};
    // Without an application path the icon stays null, and the entry is still listed.
    if (const auto path = workspace_.applicationPath(bundleIdentifier)) entry.icon = workspace_.icon(*path);
    return entry;
}

void AutomationSettings::reloadWhitelistedApps() {
    requireMainActor();
    std::vector<WhitelistedApp> apps;
    for (const std::string& bundleIdentifier : SettingsURIHandler::loadWhitelist(defaults_)) {
        apps.push_back(entryFor(bundleIdentifier));
    }
    // UTF-8 bytes compare in code-point order, the plain order of the texts.
    std::stable_sort(apps.begin(), apps.end(), [](const WhitelistedApp& first, const WhitelistedApp& second) {
        return lowercased(first.displayText()) < lowercased(second.displayText());
    });
    // Compared before the move empties `apps`. A new name or icon alone is stored without being
    // sent, unless it changes the sort order.
    const bool changed = apps != whitelistedApps_;  // entries compare by identifier
    whitelistedApps_ = std::move(apps);
    if (changed) whitelistChanges_.send(whitelistedApps_);
}

void AutomationSettings::addWhitelistedApp(std::string_view text) {
    requireMainActor();
    const std::string bundleIdentifier = trimmingWhiteSpace(text);
    if (bundleIdentifier.empty()) return;
    SettingsURIHandler::addToWhitelist(bundleIdentifier, std::nullopt, notificationCenter_, defaults_);
    // Reloading here makes the new entry visible on return. Another reload for the same change
    // finds equal identifiers and sends nothing.
    reloadWhitelistedApps();
}

bool AutomationSettings::isValidBundleIdentifier(std::string_view text) {
    const std::string trimmed = trimmingWhiteSpace(text);
    // "com.example.app" passes, while "example" has no period and "my app.x" has a blank inside.
    return trimmed.find('.') != std::string::npos && trimmed.find(' ') == std::string::npos;
}

}  // namespace vell
