#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/Defaults.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class Workspace;

// The model of the settings URL scheme's part of the automation pane: the switch that allows its settings
// commands ("SettingsURIEnabled") and the applications allowed to send them ("SettingsURIWhitelist"), shown by
// name and icon. The URL scheme reads both itself and owns every change of the list; this model writes only
// the switch and hands new entries to the URL scheme. Made by the pane, reading the stored values; it follows
// the URL scheme's announcements of a changed list. Main thread only.
class AutomationSettings {
public:
    struct WhitelistedApp {
        std::string bundleId;
        std::optional<std::string> appName;
        ImageRef icon;

        // What the list shows and sorts by: the name when there is one.
        const std::string& displayText() const { return appName ? *appName : bundleId; }
        // The identifier alone counts.
        bool operator==(const WhitelistedApp& other) const { return bundleId == other.bundleId; }
    };

    AutomationSettings(Workspace& workspace, NotificationCenter& notificationCenter,
                       UserDefaults& defaults = Defaults::store());
    AutomationSettings(const AutomationSettings&) = delete;
    AutomationSettings& operator=(const AutomationSettings&) = delete;

    bool isSettingsURIEnabled() const { return isSettingsURIEnabled_.get(); }
    // Writes the key on every assignment; observers hear only a change.
    void setSettingsURIEnabled(bool enabled);
    const Observable<bool>& observableSettingsURIEnabled() const { return isSettingsURIEnabled_; }

    // Sorted by lower-cased display text, in plain character order; equal texts keep their stored order.
    const std::vector<WhitelistedApp>& whitelistedApps() const { return whitelistedApps_; }
    // Called with the new list whenever its sequence of identifiers changes.
    Subscription observeWhitelistedApps(Receiver<std::vector<WhitelistedApp>> receiver) const {
        return whitelistChanges_.publisher().sink(std::move(receiver));
    }

    void reloadWhitelistedApps();
    // Adds the typed identifier, without white space at its ends, through the URL scheme; nothing for blank text.
    void addWhitelistedApp(std::string_view text);
    // A period and no blank once trimmed.
    static bool isValidBundleIdentifier(std::string_view text);

private:
    WhitelistedApp entryFor(const std::string& bundleIdentifier) const;

    Workspace& workspace_;
    NotificationCenter& notificationCenter_;
    UserDefaults& defaults_;
    Observable<bool> isSettingsURIEnabled_{false};
    std::vector<WhitelistedApp> whitelistedApps_;
    PassthroughSubject<std::vector<WhitelistedApp>> whitelistChanges_;
    Subscription whitelistDidChange_;
};

}  // namespace vell
