#pragma once

#include "Platform/Platform.h"

#include <memory>
#include <mutex>

namespace vell {

namespace sim {
class Link;
}  // namespace sim

// The simulated Mac as the platform: every facility talks to it through one link, which the platform owns and
// which keeps the facts that stay until the simulated Mac says they changed (FactCachingLink.h).
// Each facility is made on first use (some subscribe to the simulator's notifications as they are made), so
// making the platform asks the simulator nothing. Tests make one over a link to a world in their own process;
// executables get one from connectPlatform, over the socket of vell-sim.
class SimulatedPlatform : public Platform {
public:
    explicit SimulatedPlatform(std::unique_ptr<sim::Link> link);
    ~SimulatedPlatform() override;

    sim::Link& link() const { return *link_; }

    WindowServer& windowServer() override;
    Workspace& workspace() override;
    Accessibility& accessibility() override;
    EventSystem& events() override;
    HotKeys& hotKeys() override;
    Keyboard& keyboard() override;
    Cursor& cursor() override;
    Screens& screens() override;
    ScreenCaptureKit& screenCapture() override;
    StatusBar& statusBar() override;
    StatusItemDefaults& statusItemDefaults() override;
    Host& host() override;
    UserNotificationCenter& userNotifications() override;
    DistributedNotificationCenter& distributedNotifications() override;
    FocusFilters& focusFilters() override;
    SystemSound& systemSound() override;
    Pasteboard& pasteboard() override;
    PowerSources& powerSources() override;
    DynamicStore& dynamicStore() override;
    ProcessPowerInfo& processPowerInfo() override;
    Volumes& volumes() override;
    NetworkPaths& networkPaths() override;
    AudioHardware& audioHardware() override;
    CameraHardware& cameraHardware() override;
    NetworkProxies& networkProxies() override;
    WiFi& wiFi() override;
    Bluetooth& bluetooth() override;
    FocusStatusCenter& focusStatusCenter() override;
    LocationServices& locationServices() override;

private:
    struct Facilities;

    // Made first, gone last: every facility holds on to it.
    const std::unique_ptr<sim::Link> link_;
    std::mutex mutex_;
    const std::unique_ptr<Facilities> facilities_;
};

}  // namespace vell
