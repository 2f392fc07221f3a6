/*
 * Runs update checks against a feed and tells the delegate and the interface what came of them.
 * User, background and scheduled requests enter through beginCheck, which lets one run at a time.
 * The check reads its inputs on the main run loop, loads the feed on a global queue, then comes
 * back to record the time, report and schedule the next check. Until start is called, requests are
 * ignored and nothing is scheduled.
 */
#include "Platform/Updates/LocalFeedUpdater.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Host/Host.h"
#include "Platform/Updates/UpdateFeed.h"
#include "Platform/Updates/UpdateFeedLoader.h"
#include "Platform/Updates/UpdateSelection.h"
#include "Platform/Workspace/Workspace.h"

namespace vell {

namespace {

constexpr char kAutomaticChecksKey[] = "SUEnableAutomaticChecks";
constexpr char kAutomaticDownloadsKey[] = "SUAutomaticallyUpdate";
constexpr char kLastCheckTimeKey[] = "SULastCheckTime";
constexpr char kFeedURLKey[] = "SUFeedURL";

// "Version 26.0" gives "26.0".
std::string systemVersionOf(Host& host) {
    std::string text = host.operatingSystemVersionString();
    constexpr std::string_view kPrefix = "Version ";
    if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
    // Cuts at the first blank left, so "Version 26.0 (Build 1)" gives "26.0"; without a blank,
    // find returns npos and the whole text stays.
    return text.substr(0, text.find(' '));
}

std::string bundleName(const Bundle& bundle) {
    if (auto name = bundle.infoString("CFBundleDisplayName")) return *name;
    return bundle.infoString("CFBundleName").value_or("Vell");
}

}  // namespace

LocalFeedUpdater::LocalFeedUpdater(SoftwareUpdaterDelegate& delegate, UserDefaults& defaults, Host& host,
                                   Workspace& workspace, Bundle bundle, Interface interface)
    : delegate_(delegate),
      defaults_(defaults),
      host_(host),
      workspace_(workspace),
      bundle_(std::move(bundle)),
      interface_(std::move(interface)) {
    requireMainActor();
    // Restores the last check's time, so the wait for the next one counts from it rather than from
    // this launch.
    if (const auto last = defaults_.dateValue(kLastCheckTimeKey)) {
        lastUpdateCheckDate_.set(std::chrono::time_point_cast<WallInstant::duration>(*last));
    }
}

void LocalFeedUpdater::start() {
    if (isStarted_) return;
    isStarted_ = true;
    canCheckForUpdates_.set(true);
    scheduleNextCheck();
}

void LocalFeedUpdater::checkForUpdates() { beginCheck(CheckKind::userInitiated); }

void LocalFeedUpdater::checkForUpdatesInBackground() { beginCheck(CheckKind::background); }

void LocalFeedUpdater::clearFeedURLFromUserDefaults() { defaults_.remove(kFeedURLKey); }

bool LocalFeedUpdater::automaticallyChecksForUpdates() const {
    return defaults_.boolValue(kAutomaticChecksKey).value_or(false);
}

void LocalFeedUpdater::setAutomaticallyChecksForUpdates(bool checks) {
    defaults_.set(kAutomaticChecksKey, PlistValue(checks));
    // Applies the change at once: turning checks off drops the pending wait, and turning them on
    // after start begins a new one.
    scheduleNextCheck();
}

bool LocalFeedUpdater::automaticallyDownloadsUpdates() const {
    return defaults_.boolValue(kAutomaticDownloadsKey).value_or(false);
}

void LocalFeedUpdater::setAutomaticallyDownloadsUpdates(bool downloads) {
    defaults_.set(kAutomaticDownloadsKey, PlistValue(downloads));
}

void LocalFeedUpdater::beginCheck(CheckKind kind) {
    // The flag doubles as the guard against overlap: a request made while a check runs is dropped,
    // not queued.
    if (!isStarted_ || !canCheckForUpdates_.get()) return;
    canCheckForUpdates_.set(false);
    checkTask_ = startTask(RunLoop::main(), check(kind));
}

Task<void> LocalFeedUpdater::check(CheckKind kind) {
    // The handle is this updater's: a cancelled check may have outlived it.
    checkCancellation();
    // What the check needs from the delegate, bundle and host is copied into locals here, because
    // the updater may be gone while the feed loads on the global queue.
    const auto address = delegate_.feedURLString();
    const std::set<std::string> channels = delegate_.allowedChannels();
    const std::string currentVersion = bundle_.infoString("CFBundleVersion").value_or("0");
    const std::string systemVersion = systemVersionOf(host_);
    RunLoop& main = RunLoop::main();

    co_await hopTo(GlobalQueue::userInitiated());
    Outcome outcome = std::string("The update feed's address is missing.");
    if (address) {
        try {
            outcome = bestUpdate(parseUpdateFeed(loadUpdateFeed(*address)), currentVersion, channels, systemVersion);
        } catch (const UpdateFeedError& error) {
            outcome = std::string(error.what());
        }
    }
    co_await hopTo(main);
    checkCancellation();

    const WallInstant now = WallClock::now();
    // A failed check counts too: its time is set before scheduleNextCheck reads it, so the next
    // attempt waits an interval instead of starting at once.
    lastUpdateCheckDate_.set(now);
    defaults_.set(kLastCheckTimeKey, PlistValue(std::chrono::time_point_cast<PlistDate::duration>(now)));
    report(kind, outcome);
    // Set only after report returns, so requests arriving while it shows an alert are ignored.
    canCheckForUpdates_.set(true);
    scheduleNextCheck();
}

void LocalFeedUpdater::report(CheckKind kind, const Outcome& outcome) {
    if (const auto* error = std::get_if<std::string>(&outcome)) {
        delegate_.didAbortWithError(*error);
        if (kind == CheckKind::userInitiated) interface_.showError(*error);
        return;
    }
    const auto& found = std::get<std::optional<UpdateItem>>(outcome);
    if (found) {
        reportFound(kind, *found);
        return;
    }
    delegate_.didNotFindUpdate();
    if (kind == CheckKind::userInitiated) {
        interface_.showUpToDate(bundleName(bundle_), bundle_.infoString("CFBundleShortVersionString").value_or(""));
    }
}

void LocalFeedUpdater::reportFound(CheckKind kind, const UpdateItem& update) {
    const bool userInitiated = kind == CheckKind::userInitiated;
    // The alert comes up at once, so showing it always takes the person's focus.
    const bool shows = userInitiated || delegate_.shouldHandleShowingScheduledUpdate(update, true);
    // The delegate is told even when it has just declined to show the update; for a user-initiated
    // check it is not asked.
    delegate_.willHandleShowingUpdate(shows, update, userInitiated);
    if (!shows) return;
    const std::string current = bundle_.infoString("CFBundleShortVersionString").value_or("");
    const bool opensNotes = interface_.showUpdateFound(bundleName(bundle_), update, current);
    delegate_.didGiveUserAttentionToUpdate(update);
    if (opensNotes && update.releaseNotesLink) workspace_.openURL(*update.releaseNotesLink);
}

void LocalFeedUpdater::scheduleNextCheck() {
    scheduleTask_ = {};
    if (!isStarted_ || !automaticallyChecksForUpdates()) return;
    Duration delay{};
    if (const auto last = lastUpdateCheckDate_.get()) {
        const Duration elapsed = WallClock::now() - *last;
        // With a 24-hour interval, a check 5 hours ago leaves 19 hours and one 30 hours ago gives
        // 0; the upper bound covers a last check dated in the future after the clock was set back.
        delay = std::clamp<Duration>(kScheduledCheckInterval - elapsed, Duration::zero(), kScheduledCheckInterval);
    }
    delegate_.willScheduleUpdateCheckAfterDelay(delay);
    // The updater and the wait are parameters because a coroutine's frame keeps those, whereas
    // captures would die with the lambda when this method returns.
    auto scheduled = [](LocalFeedUpdater& updater, Duration wait) -> Task<void> {
        co_await sleep(wait);
        checkCancellation();
        updater.beginCheck(CheckKind::scheduled);
    };
    scheduleTask_ = startTask(RunLoop::main(), scheduled(*this, delay));
}

}  // namespace vell
