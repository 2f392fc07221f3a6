/*
 * Gives the settings window its update preferences by forwarding to the updates manager, and turns
 * the update channels into a list of labels picked by position. The labels, the current position
 * and the choice each rebuild the list of offered channels from the host's major version, so they
 * agree on what an index means as long as that version gives the same list.
 */
#include "Vell/App/AppUpdateSettingsSource.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Host/Host.h"
#include "Vell/App/OperatingSystemVersion.h"
#include "Vell/App/UpdatesManager.h"

#include <algorithm>

namespace vell {

namespace {

std::string labelOf(UpdateChannel channel) {
    switch (channel) {
    case UpdateChannel::stable:
        return localized("Stable");
    case UpdateChannel::beta:
        return localized("Beta");
    case UpdateChannel::alpha:
        return localized("Alpha");
    }
    // Reached only by a value that none of the cases names; its label is empty.
    return {};
}

}  // namespace

std::vector<UpdateChannel> AppUpdateSettingsSource::offeredChannels() const {
    return availableUpdateChannels(operatingSystemMajorVersion(host_));
}

bool AppUpdateSettingsSource::checksAutomatically() {
    requireMainActor();
    return updates_.checksAutomatically();
}
void AppUpdateSettingsSource::setChecksAutomatically(bool checks) {
    requireMainActor();
    updates_.setChecksAutomatically(checks);
}
bool AppUpdateSettingsSource::downloadsAutomatically() {
    requireMainActor();
    return updates_.downloadsAutomatically();
}
void AppUpdateSettingsSource::setDownloadsAutomatically(bool downloads) {
    requireMainActor();
    updates_.setDownloadsAutomatically(downloads);
}

std::vector<std::string> AppUpdateSettingsSource::channelLabels() const {
    requireMainActor();
    std::vector<std::string> labels;
    for (const UpdateChannel channel : offeredChannels()) labels.push_back(labelOf(channel));
    return labels;
}

std::size_t AppUpdateSettingsSource::currentChannel() const {
    requireMainActor();
    const std::vector<UpdateChannel> offered = offeredChannels();
    const auto found = std::find(offered.begin(), offered.end(), updates_.updateChannel());
    // A channel that is not offered shows as position 0. With stable and beta offered, beta gives
    // 1, while alpha is not found and gives 0; the manager's own channel stays as it was.
    return found == offered.end() ? 0 : static_cast<std::size_t>(found - offered.begin());
}

void AppUpdateSettingsSource::chooseChannel(std::size_t index) {
    requireMainActor();
    const std::vector<UpdateChannel> offered = offeredChannels();
    // An index past the end is ignored. With two channels offered, 1 sets the second and 2 changes
    // nothing.
    if (index < offered.size()) updates_.setUpdateChannel(offered[index]);
}

const Observable<bool>& AppUpdateSettingsSource::canCheckForUpdates() const { return updates_.canCheckForUpdates; }

const Observable<std::optional<WallInstant>>& AppUpdateSettingsSource::lastUpdateCheckDate() const {
    return updates_.lastUpdateCheckDate;
}

void AppUpdateSettingsSource::checkForUpdates() {
    requireMainActor();
    updates_.checkForUpdates();
}
void AppUpdateSettingsSource::startUpdater() {
    requireMainActor();
    updates_.startUpdater();
}

}  // namespace vell
