/*
 * Looks up the running applications' bundle identifiers in a fixed table and, if any match, asks
 * in a modal alert whether to go on. The names found pass from the lookup into the alert's text,
 * and the answer comes back as a bool that tells the caller whether to continue launching. Nothing
 * is remembered between calls.
 */
#include "Vell/App/ConflictingManagerDetector.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/BundleProperties.h"

namespace vell {

namespace {

// The separator is chosen by whether text has been written yet, so "Barbee" and "iBar" give
// "Barbee, iBar" and a single name gets no comma.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The null target leaves the responder chain to find who answers the action; the empty item only
// stands as its sender.
void requestApplicationTermination() { Application::shared().sendAction("terminate:", nullptr, MenuItem{}); }

}  // namespace

// The table is built on the first call and shared afterwards, so iterators from separate calls can
// be compared.
const std::map<std::string, std::string>& ConflictingManagerDetector::knownManagers() {
    // The identifiers of Bartender and iBar are placeholders of this build's own.
    static const std::map<std::string, std::string> managers = {
        {"com.morvane.Zel", "Zel"},
        {"com.bartender.placeholder", "Bartender"},
        {"com.dwarvesv.minimalbar", "Hidden Bar"},
        {"com.macpaw.CleanMyMac-setapp", "CleanMyMac Menu"},
        {"com.HyperartFlow.Barbee", "Barbee"},
        {"com.sanebar.app", "SaneBar"},
        {"com.ibar.placeholder", "iBar"},
    };
    return managers;
}

std::vector<std::string> ConflictingManagerDetector::runningManagerNames(
    const std::vector<RunningApplication>& applications) {
    std::vector<std::string> names;
    for (const RunningApplication& application : applications) {
        // The identifier is optional and must be checked before it is dereferenced below.
        if (application.isTerminated || !application.bundleIdentifier) continue;
        const auto known = knownManagers().find(*application.bundleIdentifier);
        if (known != knownManagers().end()) names.push_back(known->second);
    }
    return names;
}

std::vector<std::string> ConflictingManagerDetector::runningManagerNames(Workspace& workspace) {
    return runningManagerNames(workspace.runningApplications());
}

std::string ConflictingManagerDetector::informativeText(const std::vector<std::string>& names) {
    // Kept in a named string because the formatter is handed only a view of it. The first argument
    // fills both %1$@ places and the second fills %2$@.
    const std::string listed = joined(names);
    return formatLocalized(
        localized("%1$@ is currently running. Running multiple menu bar managers at the same time can cause display "
                  "issues and unexpected behavior. Consider quitting %1$@ before using %2$@."),
        {std::string_view(listed), std::string_view(displayName())});
}

bool ConflictingManagerDetector::showWarningIfNeeded(Workspace& workspace,
                                                     const std::function<void()>& requestTermination) {
    const std::vector<std::string> names = runningManagerNames(workspace);
    if (names.empty()) return true;
    Alert alert;
    alert.alertStyle = AlertStyle::warning;
    alert.messageText = localized("Conflicting Menu Bar Manager Detected");
    alert.informativeText = informativeText(names);
    alert.addButton(localized("Continue Anyway"));
    alert.addButton(formatLocalized(localized("Quit %@"), std::string_view(displayName())));
    // Only the second button quits; every other result of the alert counts as going on.
    if (alert.runModal() != kAlertSecondButtonReturn) return true;
    // An empty function, the default argument, would throw if called, so it selects the standard
    // action instead.
    if (requestTermination) {
        requestTermination();
    } else {
        requestApplicationTermination();
    }
    // Termination has only been requested at this point, so the caller has to stop launching on
    // false.
    return false;
}

}  // namespace vell
