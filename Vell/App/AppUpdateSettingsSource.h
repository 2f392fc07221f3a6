#pragma once

#include "Vell/App/UpdateChannel.h"
#include "Vell/UI/Settings/UpdateSettingsSource.h"

namespace vell {

class Host;
class UpdatesManager;

// The settings window's view of the application's update manager; the channels are those of the major version the
// host runs. Both must outlive it. Main thread only.
class AppUpdateSettingsSource final : public UpdateSettingsSource {
public:
    AppUpdateSettingsSource(UpdatesManager& updates, Host& host) : updates_(updates), host_(host) {}

    bool checksAutomatically() override;
    void setChecksAutomatically(bool checks) override;
    bool downloadsAutomatically() override;
    void setDownloadsAutomatically(bool downloads) override;
    std::vector<std::string> channelLabels() const override;
    std::size_t currentChannel() const override;
    void chooseChannel(std::size_t index) override;
    const Observable<bool>& canCheckForUpdates() const override;
    const Observable<std::optional<WallInstant>>& lastUpdateCheckDate() const override;
    void checkForUpdates() override;
    void startUpdater() override;

private:
    std::vector<UpdateChannel> offeredChannels() const;

    UpdatesManager& updates_;
    Host& host_;
};

}  // namespace vell
