#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Updates/LocalFeedUpdater.h"

namespace vell {

namespace {

void showOK(std::string message, std::string information) {
    Alert alert;
    alert.alertStyle = AlertStyle::informational;
    alert.messageText = std::move(message);
    alert.informativeText = std::move(information);
    alert.addButton(localized("OK"));
    alert.runModal();
}

}  // namespace

// The updater's own alerts: what a check the person asked for found, and any update shown.
LocalFeedUpdater::Interface LocalFeedUpdater::alertInterface() {
    Interface interface;
    interface.showUpToDate = [](const std::string& displayName, const std::string& version) {
        showOK(localized("You\u2019re up to date!"),
               formatLocalized(localized("%@ %@ is currently the newest version available."),
                               {std::string_view(displayName), std::string_view(version)}));
    };
    interface.showUpdateFound = [](const std::string& displayName, const UpdateItem& update, const std::string& version) {
        Alert alert;
        alert.alertStyle = AlertStyle::informational;
        alert.messageText = formatLocalized(localized("A new version of %@ is available!"), std::string_view(displayName));
        alert.informativeText = formatLocalized(localized("%@ %@ is now available\u2014you have %@."),
                                                {std::string_view(displayName), std::string_view(update.displayVersion),
                                                 std::string_view(version)});
        alert.addButton(localized("OK"));
        if (update.releaseNotesLink) alert.addButton(localized("Release Notes"));
        return alert.runModal() == kAlertSecondButtonReturn;
    };
    // The error's own words are the delegate's, for the log; the person reads what went wrong and what to do.
    interface.showError = [](const std::string&) {
        showOK(localized("Update Error!"),
               localized("An error occurred in retrieving update information. Please try again later."));
    };
    return interface;
}

}  // namespace vell
