#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Updates/SoftwareUpdater.h"

#include <functional>
#include <variant>

namespace vell {

class Host;
class UserDefaults;
class Workspace;

// The application's own updater on this platform: it reads the update feed (UpdateFeedLoader.h) and tells of
// a newer release, and never downloads or installs anything. Main thread only.
//
// A check loads and reads the feed on the worker pool and picks the newest release for the running build, the
// allowed channels and the system (UpdateSelection.h). A check the person asked for reports in an alert: up to
// date, the release found (with its release notes to open), or that the update information could not be had,
// to try again later; the error's own text goes to the delegate. A scheduled or background check says
// nothing unless it finds a release the delegate lets it show. Automatic checks run every day after the last,
// while the updater is started. The switches live in the defaults under "SUEnableAutomaticChecks" and
// "SUAutomaticallyUpdate", the last check's time under "SULastCheckTime".
class LocalFeedUpdater final : public SoftwareUpdater {
public:
    static constexpr Duration kScheduledCheckInterval = std::chrono::hours(24);

    // What the updater's alerts show; the real alerts by default. The release-notes answer of a found update is
    // true when the person asked to open them.
    struct Interface {
        std::function<void(const std::string& displayName, const std::string& version)> showUpToDate;
        std::function<bool(const std::string& displayName, const UpdateItem& update, const std::string& version)>
            showUpdateFound;
        std::function<void(const std::string& description)> showError;
    };
    static Interface alertInterface();

    // `bundle` is the running application's: its build is compared with the feed's, its name shown.
    LocalFeedUpdater(SoftwareUpdaterDelegate& delegate, UserDefaults& defaults, Host& host, Workspace& workspace,
                     Bundle bundle = Bundle::main(), Interface interface = alertInterface());
    LocalFeedUpdater(const LocalFeedUpdater&) = delete;
    LocalFeedUpdater& operator=(const LocalFeedUpdater&) = delete;

    void start() override;
    void checkForUpdates() override;
    void checkForUpdatesInBackground() override;
    void clearFeedURLFromUserDefaults() override;

    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool checks) override;
    bool automaticallyDownloadsUpdates() const override;
    void setAutomaticallyDownloadsUpdates(bool downloads) override;

    const Observable<bool>& canCheckForUpdates() const override { return canCheckForUpdates_; }
    const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const override { return lastUpdateCheckDate_; }

private:
    enum class CheckKind { userInitiated, background, scheduled };
    // What a check came to: the release found, none, or the error's text.
    using Outcome = std::variant<std::optional<UpdateItem>, std::string>;

    void beginCheck(CheckKind kind);
    Task<void> check(CheckKind kind);
    void report(CheckKind kind, const Outcome& outcome);
    void reportFound(CheckKind kind, const UpdateItem& update);
    void scheduleNextCheck();

    SoftwareUpdaterDelegate& delegate_;
    UserDefaults& defaults_;
    Host& host_;
    Workspace& workspace_;
    const Bundle bundle_;
    const Interface interface_;
    bool isStarted_ = false;
    Observable<bool> canCheckForUpdates_{false};
    Observable<std::optional<WallInstant>> lastUpdateCheckDate_{std::nullopt};
    TaskHandle<void> checkTask_;
    TaskHandle<void> scheduleTask_;
};

}  // namespace vell
