/*
 * Connects the updater with the settings, the notifications and the settings window. The updater
 * is built on first use with this manager as its delegate, so control runs both ways: calls go out
 * to the updater, and its questions and results come back through the delegate methods.
 * Observables mirror its state after start(), while startUpdater() sets it running separately. A
 * flag raised by the switch to beta marks the compatibility check, and the first reported outcome,
 * whether an update, no update or an error, lowers it.
 */
#include "Vell/App/UpdatesManager.h"

#include "Platform/Bundle/Bundle.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Updates/LocalFeedUpdater.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/App/OperatingSystemVersion.h"
#include "Vell/App/UserNotificationManager.h"
#include "Vell/Foundation/Constants.h"
#include "Vell/Foundation/Defaults.h"

#include <unistd.h>

namespace vell {

namespace {

constexpr char kFeedURLKey[] = "SUFeedURL";

// Compares process identifiers; when no application is frontmost, this one counts as inactive.
bool isApplicationActive(Workspace& workspace) {
    const auto frontmost = workspace.frontmostApplication();
    return frontmost && frontmost->processIdentifier == ::getpid();
}

// Its handle is the manager's: a task that finds itself cancelled outlived the manager.
Task<void> checkInBackgroundIfStarted(UpdatesManager& manager) {
    // Has to come before the first use of `manager`, which may be a dangling reference once the
    // task is cancelled.
    if (isTaskCancelled()) co_return;
    // The flag is read when the task runs, not when it is queued, so an updater started in between
    // is still asked to check.
    if (manager.hasStartedUpdater.get()) manager.updaterController().checkForUpdatesInBackground();
    co_return;
}

// Its handle is the manager's, and the manager goes before the notifications it borrows.
Task<void> requestNotificationAuthorization(UserNotificationManager& notifications) {
    if (isTaskCancelled()) co_return;
    co_await notifications.requestAuthorization();
}

}  // namespace

// The lambdas capture references to the borrowed objects themselves, not to the Dependencies
// struct, which may be a temporary. openURL is declared before workspace_ and so is initialized
// first, which is why it captures from the argument.
UpdatesManager::UpdatesManager(const Dependencies& dependencies)
    : openURL([&workspace = dependencies.workspace](const std::string& url) { workspace.openURL(url); }),
      defaults_(dependencies.defaults),
      host_(dependencies.host),
      workspace_(dependencies.workspace),
      notifications_(dependencies.notifications),
      showSettings_(dependencies.showSettings),
      constants_(dependencies.constants ? *dependencies.constants : Constants::main()),
      makeUpdater_([&defaults = defaults_, &host = host_, &workspace = workspace_](
                       SoftwareUpdaterDelegate& delegate) -> std::unique_ptr<SoftwareUpdater> {
          return std::make_unique<LocalFeedUpdater>(delegate, defaults, host, workspace);
      }) {}

// Members go in reverse order of declaration: the tasks first, then the subscriptions, and the
// updater they observe after them.
UpdatesManager::~UpdatesManager() = default;

SoftwareUpdater& UpdatesManager::updaterController() {
    requireMainActor();
    // The factory is consulted once; replacing it after this point leaves the existing updater in
    // place.
    if (!updaterController_) updaterController_ = makeUpdater_(*this);
    return *updaterController_;
}

void UpdatesManager::start() {
    requireMainActor();
    isStarted_ = true;
    SoftwareUpdater& updater = updaterController();
    updater.clearFeedURLFromUserDefaults();
    // Collected locally and moved in at the end, so a repeated start replaces the earlier
    // subscriptions instead of adding to them.
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(updater.canCheckForUpdates().publisher().sink([this](bool can) { canCheckForUpdates.set(can); }));
    subscriptions.push_back(updater.lastUpdateCheckDate().publisher().sink(
        [this](std::optional<WallInstant> date) { lastUpdateCheckDate.set(date); }));
    cancellables_ = std::move(subscriptions);
}

void UpdatesManager::startUpdater() {
    requireMainActor();
    if (hasStartedUpdater.get()) return;
    // Set before the updater starts, so a nested call made during its start returns at once
    // instead of starting it twice.
    hasStartedUpdater.set(true);
    updaterController().start();
}

void UpdatesManager::checkForUpdates() {
    requireMainActor();
    if (!isStarted_) return;
    startUpdater();
    showSettings_();
    updaterController().checkForUpdates();
}

void UpdatesManager::switchToBetaAndCheck() {
    requireMainActor();
    // Raised before the updater starts, so that an outcome reported at any later moment is already
    // recognised as this check's.
    isCheckingAfterCompatibilityWarning = true;
    // Precedes the channel change because the check queued there does nothing while
    // hasStartedUpdater is false.
    startUpdater();
    setUpdateChannel(UpdateChannel::beta);
}

void UpdatesManager::finishCompatibilityCheck() {
    requireMainActor();
    if (!isCheckingAfterCompatibilityWarning) return;
    // Lowered before the page opens, so a second report, such as an error following "not found",
    // does not open it again.
    isCheckingAfterCompatibilityWarning = false;
    if (const auto& releases = constants_.releasesURL()) openURL(releases->absoluteString());
}

void UpdatesManager::postUpdateAvailableNotification(const UpdateItem& update, bool userInitiated) {
    requireMainActor();
    // Taken and cleared ahead of the early return: a found update ends the compatibility check
    // even when no notification is posted, and a later failure then opens no page.
    const bool afterCompatibilityWarning = std::exchange(isCheckingAfterCompatibilityWarning, false);
    if (userInitiated || afterCompatibilityWarning || !isStarted_) return;
    UserNotificationRequest request;
    request.identifier = std::string(rawValue(UserNotificationIdentifier::updateCheck));
    request.title = localized("A new update is available");
    // The display version fills the first placeholder and the version the second: "2.1" and "210"
    // read "Version 2.1 (210) is now available".
    request.body = formatLocalized(localized("Version %@ (%@) is now available"),
                                   {std::string_view(update.displayVersion), std::string_view(update.version)});
    notifications_.add(request);
}

UpdateChannel UpdatesManager::updateChannel() const {
    return currentUpdateChannel(defaults_, operatingSystemMajorVersion(host_));
}

void UpdatesManager::setUpdateChannel(UpdateChannel channel) {
    requireMainActor();
    // Stored before the check is queued, because allowedChannels() reads the channel back from the
    // settings.
    storeUpdateChannel(defaults_, channel);
    tasks_.add(startTask(RunLoop::main(), checkInBackgroundIfStarted(*this)));
}

// Even reading this switch builds the updater if there is none yet, though it does not start it.
bool UpdatesManager::checksAutomatically() {
    requireMainActor();
    return updaterController().automaticallyChecksForUpdates();
}

void UpdatesManager::setChecksAutomatically(bool checks) {
    requireMainActor();
    updaterController().setAutomaticallyChecksForUpdates(checks);
    consentOnTurningOn(checks);
}

bool UpdatesManager::downloadsAutomatically() {
    requireMainActor();
    return updaterController().automaticallyDownloadsUpdates();
}

void UpdatesManager::setDownloadsAutomatically(bool downloads) {
    requireMainActor();
    updaterController().setAutomaticallyDownloadsUpdates(downloads);
    consentOnTurningOn(downloads);
}

void UpdatesManager::consentOnTurningOn(bool turnedOn) {
    // Turning a switch off leaves an earlier consent stored.
    if (turnedOn) defaults_.set(Defaults::rawValue(Defaults::Key::hasSeenUpdateConsent), PlistValue(true));
}

std::optional<std::string> UpdatesManager::feedURLString() {
    requireMainActor();
    return Bundle::main().infoString(kFeedURLKey);
}

std::set<std::string> UpdatesManager::allowedChannels() {
    requireMainActor();
    // Read once, so the channel and its allowed names are judged by the same version. A stored
    // alpha gives {"beta"} on 26, since it reads as beta there, and {"alpha"} on 27.
    const std::int64_t major = operatingSystemMajorVersion(host_);
    return allowedChannelNames(currentUpdateChannel(defaults_, major), major);
}

void UpdatesManager::willScheduleUpdateCheckAfterDelay(Duration /*delay*/) {
    requireMainActor();
    if (!isStarted_) return;
    // This callback is synchronous and the request is a coroutine, so it runs as a task whose
    // handle tasks_ keeps.
    tasks_.add(startTask(RunLoop::main(), requestNotificationAuthorization(notifications_)));
}

bool UpdatesManager::shouldHandleShowingScheduledUpdate(const UpdateItem& /*update*/, bool immediateFocus) {
    requireMainActor();
    // The compatibility check gives true whatever has focus; otherwise both conditions must hold,
    // so an active application without immediate focus gives false.
    return isCheckingAfterCompatibilityWarning || (isApplicationActive(workspace_) && immediateFocus);
}

void UpdatesManager::willHandleShowingUpdate(bool /*handleShowingUpdate*/, const UpdateItem& update,
                                             bool userInitiated) {
    requireMainActor();
    // Called whatever the ignored flag says; the callee decides whether a notification is due.
    postUpdateAvailableNotification(update, userInitiated);
}

void UpdatesManager::didGiveUserAttentionToUpdate(const UpdateItem& /*update*/) {
    requireMainActor();
    if (isStarted_) notifications_.removeDeliveredNotifications({UserNotificationIdentifier::updateCheck});
}

}  // namespace vell
