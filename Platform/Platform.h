#pragma once

#include <memory>

namespace vell {

class Accessibility;
class AudioHardware;
class Bluetooth;
class CameraHardware;
class Cursor;
class DistributedNotificationCenter;
class DynamicStore;
class EventSystem;
class FocusFilters;
class FocusStatusCenter;
class Host;
class HotKeys;
class Keyboard;
class LocationServices;
class NetworkPaths;
class NetworkProxies;
class PowerSources;
class ProcessPowerInfo;
class ScreenCaptureKit;
class Screens;
class StatusBar;
class StatusItemDefaults;
class SystemSound;
class Pasteboard;
class UserNotificationCenter;
class Volumes;
class WiFi;
class WindowServer;
class Workspace;

// The operating system as the system sees it: one object that owns every facility and the connection they
// share, and hands out references to them. Each executable makes it first thing in main, each test makes its
// own; subsystems take the facilities they use in their constructors, and code whose shape is static reads the
// platform bound to the process (PlatformBinding.h). Any thread may ask for a facility; each lives as long as
// the platform.
class Platform {
public:
    virtual ~Platform() = default;

    virtual WindowServer& windowServer() = 0;
    virtual Workspace& workspace() = 0;
    virtual Accessibility& accessibility() = 0;
    virtual EventSystem& events() = 0;
    virtual HotKeys& hotKeys() = 0;
    // The keyboard layouts and the system's own shortcuts.
    virtual Keyboard& keyboard() = 0;
    virtual Cursor& cursor() = 0;
    virtual Screens& screens() = 0;
    virtual ScreenCaptureKit& screenCapture() = 0;
    virtual StatusBar& statusBar() = 0;
    // The status-item keys of this application's settings.
    virtual StatusItemDefaults& statusItemDefaults() = 0;
    // The machine and its user.
    virtual Host& host() = 0;
    // This application's user notifications.
    virtual UserNotificationCenter& userNotifications() = 0;
    virtual DistributedNotificationCenter& distributedNotifications() = 0;
    // The application's Focus filter in the system's Focus settings.
    virtual FocusFilters& focusFilters() = 0;
    // The alert sound.
    virtual SystemSound& systemSound() = 0;
    // The general pasteboard.
    virtual Pasteboard& pasteboard() = 0;
    // The power sources, the system-configuration store and the process information's power and thermal state.
    virtual PowerSources& powerSources() = 0;
    virtual DynamicStore& dynamicStore() = 0;
    virtual ProcessPowerInfo& processPowerInfo() = 0;
    // The mounted volumes.
    virtual Volumes& volumes() = 0;
    // The network's reachability and paths.
    virtual NetworkPaths& networkPaths() = 0;
    // The devices and services the automation probes ask: audio, cameras, proxies, Wi-Fi, Bluetooth, the Focus
    // status and the location.
    virtual AudioHardware& audioHardware() = 0;
    virtual CameraHardware& cameraHardware() = 0;
    virtual NetworkProxies& networkProxies() = 0;
    virtual WiFi& wiFi() = 0;
    virtual Bluetooth& bluetooth() = 0;
    virtual FocusStatusCenter& focusStatusCenter() = 0;
    virtual LocationServices& locationServices() = 0;

protected:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
};

// What an executable is, as far as the platform must be told: the application runs as an application of its
// own, the services as background processes.
enum class ProcessRole { application, service };

// The platform of this build, connected: on Linux the simulated Mac (Platform/Simulated), which this process
// joins as `role` says. Its notifications run on the main run loop, which must exist. Throws
// std::runtime_error when the platform cannot be reached.
std::unique_ptr<Platform> connectPlatform(ProcessRole role);

}  // namespace vell
