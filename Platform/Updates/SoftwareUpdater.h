#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Updates/UpdateItem.h"

#include <optional>
#include <set>
#include <string>

namespace vell {

// What the software-update framework asks of the application and tells it, every call on the main thread. The
// application answers for the updater and for the updater's own user interface alike.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;

    // Whether the updater should ask the person for leave to check automatically.
    virtual bool shouldPromptForPermissionToCheckForUpdates() = 0;
    // The feed's address; none leaves the updater to its own (it has none, and the check fails).
    virtual std::optional<std::string> feedURLString() = 0;
    // The channels besides the default one whose updates may be offered.
    virtual std::set<std::string> allowedChannels() = 0;
    virtual void didNotFindUpdate() = 0;
    virtual void didAbortWithError(const std::string& description) = 0;
    // A scheduled check will run after the delay.
    virtual void willScheduleUpdateCheckAfterDelay(Duration delay) = 0;

    // Whether updates found by scheduled checks may wait for the person as gentle reminders.
    virtual bool supportsGentleScheduledUpdateReminders() = 0;
    // Whether the updater's interface shows an update a scheduled check found at once; `immediateFocus` tells
    // whether showing it would take the person's focus.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& update, bool immediateFocus) = 0;
    // The interface is about to show (or, `handleShowingUpdate` false, leave to the application) an update.
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& update, bool userInitiated) = 0;
    // The person has looked at the update the interface showed.
    virtual void didGiveUserAttentionToUpdate(const UpdateItem& update) = 0;
};

// The software-update framework's updater with its own user interface, as the application drives it. Made not
// yet started; main thread only. The automatic switches and the last check's time are the updater's to store.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    // Starts the updater: checks become possible and, with automatic checks on, are scheduled.
    virtual void start() = 0;
    // A check the person asked for: the updater's interface reports what it found, or why it failed.
    virtual void checkForUpdates() = 0;
    // A check without interface unless it finds an update.
    virtual void checkForUpdatesInBackground() = 0;
    // Forgets a feed address stored in the defaults by older versions.
    virtual void clearFeedURLFromUserDefaults() = 0;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool downloads) = 0;

    // Whether a check may start now.
    virtual const Observable<bool>& canCheckForUpdates() const = 0;
    virtual const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const = 0;
};

}  // namespace vell
