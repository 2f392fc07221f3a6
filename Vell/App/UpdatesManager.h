#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Updates/SoftwareUpdater.h"
#include "Vell/App/UpdateChannel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vell {

class Constants;
class Host;
class UserDefaults;
class UserNotificationManager;
class Workspace;

// The application's one point of contact with the software-update framework: it owns the updater (made on
// first use, started at most once per process), answers what the updater and its interface ask, mirrors the
// updater's state for the settings window and keeps the person's update channel. Main thread only.
//
// A check the person asks for activates the application, opens the settings window and lets the updater report.
// After the compatibility warning's switch to beta, a check that finds nothing or fails opens the releases page,
// once. An update a scheduled check finds is told in an "UpdateCheck" notification.
class UpdatesManager final : public SoftwareUpdaterDelegate {
public:
    using UpdaterFactory = std::function<std::unique_ptr<SoftwareUpdater>(SoftwareUpdaterDelegate&)>;

    // `defaults` is the application's settings domain, where the channel and the update consent are kept; the
    // host tells the running system's version and the workspace whether the application is frontmost, and both
    // serve the updater; the user notifications, which outlive the manager, tell of an update; `showSettings`
    // activates the application with the regular policy and opens its settings window for the person's check;
    // `constants` name the releases page (the main bundle's unless given).
    struct Dependencies {
        UserDefaults& defaults;
        Host& host;
        Workspace& workspace;
        UserNotificationManager& notifications;
        std::function<void()> showSettings;
        const Constants* constants = nullptr;
    };

    explicit UpdatesManager(const Dependencies& dependencies);
    ~UpdatesManager() override;
    UpdatesManager(const UpdatesManager&) = delete;
    UpdatesManager& operator=(const UpdatesManager&) = delete;

    // The updater this platform brings (LocalFeedUpdater) unless another is set before first use.
    void setUpdaterFactory(UpdaterFactory factory) { makeUpdater_ = std::move(factory); }
    SoftwareUpdater& updaterController();

    Observable<bool> canCheckForUpdates{false};
    Observable<std::optional<WallInstant>> lastUpdateCheckDate{std::nullopt};
    Observable<bool> hasStartedUpdater{false};
    // The running check was started by the compatibility warning's switch to beta.
    bool isCheckingAfterCompatibilityWarning = false;
    // How the releases page is opened; the workspace's default handler unless replaced.
    std::function<void(const std::string& url)> openURL;

    // Makes the updater without starting it, forgets a feed address an older version stored, and mirrors the
    // updater's can-check flag and last check's date. Until then the person's check, the notifications and the
    // authorization request do nothing.
    void start();
    bool isStarted() const { return isStarted_; }

    // Starts the updater unless it has been started already.
    void startUpdater();
    // The person's check: nothing before the start.
    void checkForUpdates();
    // The compatibility warning's switch: beta updates, and a check at once.
    void switchToBetaAndCheck();
    void finishCompatibilityCheck();
    // Tells of an update a scheduled check found, unless the person asked for the check or the compatibility
    // warning did.
    void postUpdateAvailableNotification(const UpdateItem& update, bool userInitiated);

    // For the running system's major version.
    UpdateChannel updateChannel() const;
    // Stores the channel; a started updater then checks in the background, from a task of its own.
    void setUpdateChannel(UpdateChannel channel);
    // The updater's switches; turning one on also stores "hasSeenUpdateConsent".
    bool checksAutomatically();
    void setChecksAutomatically(bool checks);
    bool downloadsAutomatically();
    void setDownloadsAutomatically(bool downloads);

    // SoftwareUpdaterDelegate
    bool shouldPromptForPermissionToCheckForUpdates() override { return false; }
    std::optional<std::string> feedURLString() override;
    std::set<std::string> allowedChannels() override;
    void didNotFindUpdate() override { finishCompatibilityCheck(); }
    void didAbortWithError(const std::string&) override { finishCompatibilityCheck(); }
    void willScheduleUpdateCheckAfterDelay(Duration delay) override;
    bool supportsGentleScheduledUpdateReminders() override { return true; }
    bool shouldHandleShowingScheduledUpdate(const UpdateItem& update, bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& update, bool userInitiated) override;
    void didGiveUserAttentionToUpdate(const UpdateItem& update) override;

private:
    void consentOnTurningOn(bool turnedOn);

    UserDefaults& defaults_;
    Host& host_;
    Workspace& workspace_;
    UserNotificationManager& notifications_;
    const std::function<void()> showSettings_;
    const Constants& constants_;
    bool isStarted_ = false;
    UpdaterFactory makeUpdater_;
    std::unique_ptr<SoftwareUpdater> updaterController_;
    std::vector<Subscription> cancellables_;
    TaskSet tasks_;
};

}  // namespace vell
