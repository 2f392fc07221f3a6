/*
 * Stands in for the software updater in tests: requests end up in public counters, and the getters
 * report whatever the public fields hold. No request touches another member, so a check needs no
 * earlier start and leaves the last check date as it was.
 */
#pragma once

#include "Platform/Updates/SoftwareUpdater.h"

namespace vell::test {

// An updater that only counts what it is asked to do and keeps its switches and state as tests set them.
class RecordingUpdater final : public SoftwareUpdater {
public:
    void start() override { ++starts; }
    // Counts even while canCheck is false, so 1 here shows that the caller asked, not that a check
    // was allowed.
    void checkForUpdates() override { ++userInitiatedChecks; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void clearFeedURLFromUserDefaults() override { ++feedAddressClears; }
    bool automaticallyChecksForUpdates() const override { return checksAutomatically; }
    // Keeps the last value without a count, so setting the same value again leaves no trace.
    void setAutomaticallyChecksForUpdates(bool checks) override { checksAutomatically = checks; }
    bool automaticallyDownloadsUpdates() const override { return downloadsAutomatically; }
    void setAutomaticallyDownloadsUpdates(bool downloads) override { downloadsAutomatically = downloads; }
    // Returns the member itself, so a holder of the reference reads what a test sets later, but
    // only while this updater lives.
    const Observable<bool>& canCheckForUpdates() const override { return canCheck; }
    const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const override { return lastCheck; }

    int starts = 0;
    int userInitiatedChecks = 0;
    int backgroundChecks = 0;
    int feedAddressClears = 0;
    bool checksAutomatically = false;
    bool downloadsAutomatically = false;
    Observable<bool> canCheck{false};
    Observable<std::optional<WallInstant>> lastCheck{std::nullopt};
};

}  // namespace vell::test
