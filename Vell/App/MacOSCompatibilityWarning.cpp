/*
 * Decides whether the running system is too new for this version and, if so, asks the user what to
 * do about it. The decision and its texts are built as a plain value, apart from the alert that
 * shows them, so they can be examined without any window. The showing half reads the major version
 * from the host, displays that value and carries out the action it holds.
 */
#include "Vell/App/MacOSCompatibilityWarning.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/OperatingSystemVersion.h"
#include "Vell/App/UpdatesManager.h"
#include "Vell/Foundation/Constants.h"

namespace vell {

std::optional<MacOSCompatibilityWarning::Prompt> MacOSCompatibilityWarning::prompt(std::int64_t majorVersion,
                                                                                   bool canSubscribeToBeta) {
    // With the limit at 27, version 26 gives no prompt and 27 gives one. A version text that could
    // not be read arrives as 0 and so stays silent too.
    if (majorVersion < kFirstUnsupportedMajorVersion) return std::nullopt;
    Prompt prompt;
    prompt.title = formatLocalized(localized("macOS %lld Is Not Yet Supported"), majorVersion);
    if (canSubscribeToBeta) {
        prompt.message = formatLocalized(
            localized("This version of Vell is not yet compatible with macOS %lld. Support is coming through the "
                      "alpha and beta update channels, which carry the rewritten app. Vell can switch you to beta "
                      "updates and check for a build now. If none has been published yet, it opens the preview "
                      "builds on GitHub."),
            majorVersion);
        prompt.confirmButtonTitle = localized("Switch to Beta Updates");
        prompt.action = Action::subscribeToBeta;
    } else {
        prompt.message = formatLocalized(
            localized("This version of Vell is not yet compatible with macOS %lld. Support is coming through the "
                      "alpha and beta update channels, and preview builds are available on GitHub Releases."),
            majorVersion);
        prompt.confirmButtonTitle = localized("View Preview Builds");
        prompt.action = Action::openReleasesPage;
    }
    return prompt;
}

void MacOSCompatibilityWarning::showIfNeeded(Host& host, Workspace& workspace, UpdatesManager* updatesManager,
                                             const Constants* constants) {
    // Whether an updates manager was passed in decides which form of the prompt is built, and so
    // which action can come back.
    const auto shown = prompt(operatingSystemMajorVersion(host), updatesManager != nullptr);
    if (!shown) return;
    Alert alert;
    alert.alertStyle = AlertStyle::warning;
    alert.messageText = shown->title;
    alert.informativeText = shown->message;
    // Added before "Continue", so this is the first button, the one the answer is compared with
    // below.
    alert.addButton(shown->confirmButtonTitle);
    alert.addButton(localized("Continue"));
    if (alert.runModal() != kAlertFirstButtonReturn) return;
    if (shown->action == Action::subscribeToBeta) {
        // The pointer cannot be null here, because this action is chosen only when a manager was
        // given.
        updatesManager->switchToBetaAndCheck();
    } else if (const auto& releases = (constants ? *constants : Constants::main()).releasesURL()) {
        workspace.openURL(releases->absoluteString());
    }
}

}  // namespace vell
