#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace vell {

class UpdateSettingsSource;

// "Last checked: " and the date of the last check in the locale's abbreviated date and standard time, or "Never".
QString lastCheckedText(const std::optional<WallInstant>& lastCheck, const QLocale& locale = QLocale());

// The About pane's "Updates" section, bound straight to the updates: the switches "Automatically check for
// updates" ("automaticallyChecksForUpdates") and "Automatically download updates"
// ("automaticallyDownloadsUpdates"), the update channel's segments ("updateChannel"), one a channel the system
// offers, with the "Update" button ("checkForUpdatesButton", read as "Check for Updates") enabled while a check
// can start, and the time of the last check ("lastUpdateCheck"), fainter while there was none. No descriptions.
// The source must outlive it. Main thread only.
class UpdateSettingsSection final : public ZelSection {
public:
    explicit UpdateSettingsSection(UpdateSettingsSource& updates, QWidget* parent = nullptr);

private:
    QWidget* makeChannelRow();
    QWidget* makeLastCheckRow();

    UpdateSettingsSource& updates_;
    SubscriptionSet subscriptions_;
};

}  // namespace vell
