#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Clock.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// What the settings window asks of the software updates: the updater's two switches, the person's update channel
// among those the running system offers, whether a check can start now and when the last one ran, a check the
// person asks for, and starting the updater. The application's update manager answers. Main thread only.
class UpdateSettingsSource {
public:
    // Turning a switch on also stores that the person has answered the update consent.
    virtual bool checksAutomatically() = 0;
    virtual void setChecksAutomatically(bool checks) = 0;
    virtual bool downloadsAutomatically() = 0;
    virtual void setDownloadsAutomatically(bool downloads) = 0;

    // The labels of the channels the running system offers ("Stable", "Beta", and from 27 "Alpha"), in order.
    virtual std::vector<std::string> channelLabels() const = 0;
    // The index among them of the channel read now; a stored channel the system does not offer reads as beta.
    virtual std::size_t currentChannel() const = 0;
    // Stores the channel at `index`; a started updater then checks in the background.
    virtual void chooseChannel(std::size_t index) = 0;

    virtual const Observable<bool>& canCheckForUpdates() const = 0;
    virtual const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const = 0;
    virtual void checkForUpdates() = 0;
    // Starts the updater unless it was started in this run.
    virtual void startUpdater() = 0;

protected:
    ~UpdateSettingsSource() = default;
};

}  // namespace vell
