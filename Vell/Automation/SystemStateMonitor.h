#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/SerialExecutor.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Screens/Screens.h"
#include "Platform/System/AudioHardware.h"
#include "Platform/System/Bluetooth.h"
#include "Platform/System/CameraHardware.h"
#include "Platform/System/DynamicStore.h"
#include "Platform/System/FocusStatusCenter.h"
#include "Platform/System/Location.h"
#include "Platform/System/NetworkPaths.h"
#include "Platform/System/NetworkProxies.h"
#include "Platform/System/PowerSources.h"
#include "Platform/System/ProcessPowerInfo.h"
#include "Platform/System/Volumes.h"
#include "Platform/System/WiFi.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Automation/EnergyModeMonitor.h"
#include "Vell/Automation/FeatureFlags/TriggerFeature.h"
#include "Vell/Automation/LocationProvider.h"
#include "Vell/Automation/PowerSourceMonitor.h"
#include "Vell/Automation/SystemState.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace vell {

class Platform;
class TriggerFeatureFlagsManager;

// Gathers the system conditions triggers are evaluated against into one published snapshot, watching only what
// the enabled trigger features need: each source runs exactly while a feature that needs it is on, and costs
// nothing otherwise. Blocking queries run on the worker pool; every change of the snapshot happens on the main
// thread, and only when the snapshot differs. Every observer, timer and task it starts ends with it. Logs under
// "SystemStateMonitor". Main thread only.
class SystemStateMonitor {
public:
    // The machine as the monitor reads it; all outlive it.
    struct Dependencies {
        Workspace& workspace;
        Screens& screens;
        PowerSources& powerSources;
        DynamicStore& dynamicStore;
        ProcessPowerInfo& processPowerInfo;
        Volumes& volumes;
        NetworkPaths& networkPaths;
        AudioHardware& audioHardware;
        CameraHardware& cameraHardware;
        NetworkProxies& networkProxies;
        WiFi& wiFi;
        Bluetooth& bluetooth;
        FocusStatusCenter& focusStatusCenter;
        LocationServices& locationServices;

        static Dependencies of(Platform& platform);
    };

    // What the five-second poll reads, each absent or false where its probe was not asked or failed.
    struct PolledSample {
        std::optional<std::string> audioOutputDeviceName;
        bool isVPNActive = false;
        std::optional<std::string> wifiSSID;
        bool isFocusActive = false;
        std::optional<std::string> activeFocusModeName;
        bool isCameraInUse = false;
        bool isMicrophoneInUse = false;

        bool operator==(const PolledSample&) const = default;
    };
    // Which probes a polled sample asks; the live snapshot asks audio, VPN and Focus whatever the features.
    struct PolledSwitches {
        bool audioOutput = false;
        bool vpn = false;
        bool wifiSSID = false;
        bool focusMode = false;
        bool recordingDevices = false;

        static PolledSwitches live(bool wifiSSID, bool recordingDevices) {
            return {.audioOutput = true, .vpn = true, .wifiSSID = wifiSSID, .focusMode = true,
                    .recordingDevices = recordingDevices};
        }
    };
    // A device paired with the Mac, as the triggers pane offers it.
    struct PairedDevice {
        std::string name;
        bool isConnected = false;

        bool operator==(const PairedDevice&) const = default;
    };

    // Observes nothing and runs nothing until started.
    explicit SystemStateMonitor(const Dependencies& dependencies);
    SystemStateMonitor(const SystemStateMonitor&) = delete;
    SystemStateMonitor& operator=(const SystemStateMonitor&) = delete;

    // The snapshot: the current one to a new subscriber, then each change.
    const Observable<SystemState>& state() const { return state_; }

    // Once: follows the power sources from now on, and the sources the flags' enabled features need, switching
    // them again a turn of the main loop after each change the flags tell. The flags must outlive the monitor.
    void start(TriggerFeatureFlagsManager& flags);

    // Whether a screen shows on a display that is not the Mac's own panel. Main thread.
    static bool hasExternalDisplay(Screens& screens);
    // The mounted volumes that are network, removable or not internal; blocking.
    static std::unordered_set<MountedVolume> listMountedVolumes(Volumes& volumes);
    // Whether 0.0.0.0 is reachable without first making a connection. Main thread.
    static bool isNetworkReachable(NetworkPaths& networkPaths);
    // The name of the profile the Focus filter requests, the requested id when no profile has it, none while
    // nothing is requested; may read the profiles' manifest, so it blocks.
    static std::optional<std::string> activeFocusModeName();

    // The probes below block, end with absent, false or empty on any failure and log nothing; those that stop at
    // a first positive answer look no further.
    static PolledSample collectPolledSample(const Dependencies& dependencies, PolledSwitches switches);
    // The default output device's name.
    static std::optional<std::string> currentAudioOutputDeviceName(AudioHardware& audio);
    // A VPN-like interface carries proxy settings of its own.
    static bool detectVPN(NetworkProxies& proxies);
    // The Focus status centre's answer when it is allowed to give one, else Do Not Disturb's assertions file.
    static bool isFocusActive(FocusStatusCenter& focusStatus);
    static bool detectCameraInUse(CameraHardware& cameras);
    // Some input stream of some device is active.
    static bool detectMicrophoneInUse(AudioHardware& audio);
    // The names of the connected paired devices.
    static std::set<std::string> listConnectedBluetoothDevices(Bluetooth& bluetooth);
    // The paired devices by name, the first of equal names kept, connected ones first, then by name as the
    // person reads names.
    static std::vector<PairedDevice> pairedBluetoothDevices(Bluetooth& bluetooth);
    // Asks the person only when they never decided. Main thread.
    static void requestFocusAuthorizationIfNeeded(FocusStatusCenter& focusStatus);
    // A whole fresh snapshot for the developer pane, touching no monitor: audio and VPN always, Focus whatever
    // the flags, Wi-Fi, recording devices and Bluetooth as the flags have them, never a location. Runs on the
    // main thread, the probes on the worker pool.
    static Task<SystemState> refreshLiveState(Dependencies dependencies, const TriggerFeatureFlagsManager& flags);

    // Makes the location provider once, asking for the location authorization when it was never decided.
    void ensureLocationProvider();
    // None until ensureLocationProvider or a location feature made it.
    LocationProvider* locationProvider() const { return locationProvider_.get(); }
    const Dependencies& dependencies() const { return dependencies_; }

private:
    using Refresh = void (SystemStateMonitor::*)();

    struct Applications {
        std::optional<std::string> frontmostBundleID;
        std::set<std::string> regularBundleIDs;
    };
    // The frontmost application's bundle identifier and those of the regular running applications; applications
    // without one count as none.
    static Applications readApplications(Workspace& workspace);
    static void copyPolledSample(const PolledSample& sample, SystemState& state);

    bool isEnabled(TriggerFeature feature) const;
    bool isAnyEnabled(std::initializer_list<TriggerFeature> features) const;
    void applyFeatureFlags();

    // Each switches its source on or off, or refreshes what it watches when already on.
    void setWorkspaceObservation(bool on);
    void setScreenObservation(bool on);
    void setVolumeObservation(bool on);
    void setSystemLoadObservation(bool on);
    void setNetworkObservation(bool on);
    void setTimer(std::optional<Subscription>& timer, bool on, Duration interval, Refresh action);
    // Observes each kind of workspace notification, refreshing on each.
    void observeWorkspace(std::vector<Subscription>& observers, std::initializer_list<WorkspaceNotificationKind> kinds,
                          Refresh refresh);
    // Runs the refresh a turn of the main loop later, unless the monitor is gone by then.
    void refreshLater(Refresh refresh);

    void refreshAppState();
    void refreshDisplayState();
    void scheduleVolumeRefresh();
    static Task<void> refreshVolumes(SystemStateMonitor& monitor, std::int64_t generation);
    void applyMountedVolumes(std::unordered_set<MountedVolume> volumes);
    void refreshSystemLoadState();
    void applyNetworkStatus(bool satisfied);
    void setLocationUpdates(bool on);
    void refreshPolledSample();
    static Task<void> samplePolled(SystemStateMonitor& monitor, PolledSwitches switches,
                                   std::optional<LocationCoordinate> location);
    void applyPolledSample(const PolledSample& sample, const std::optional<LocationCoordinate>& location);
    void refreshBluetoothDevices();
    static Task<void> listBluetoothDevices(SystemStateMonitor& monitor);

    // Makes the change on a copy of the snapshot and publishes the copy when it differs.
    template <class Change>
    void update(Change&& change) {
        SystemState next = state_.get();
        change(next);
        state_.set(std::move(next));
    }

    const Dependencies dependencies_;
    Observable<SystemState> state_;
    TriggerFeatureFlagsManager* flags_ = nullptr;
    PowerSourceMonitor powerMonitor_;
    std::optional<Subscription> powerSubscription_;
    std::optional<Subscription> flagsSubscription_;
    std::vector<Subscription> workspaceObservers_;
    std::vector<Subscription> volumeObservers_;
    TaskHandle<void> volumeRefreshTask_;
    bool volumeRefreshPending_ = false;
    std::int64_t volumeRefreshGeneration_ = 0;
    std::optional<Subscription> screenObserver_;
    std::vector<Subscription> systemLoadObservers_;
    EnergyModeMonitor energyModeMonitor_;
    // The path monitor's own queue ("com.dravik.Vell.networkMonitor"), which outlives it.
    SerialExecutor networkMonitorQueue_;
    // What the path monitor tells on its queue, handed to the main loop; shared with the queue's updates, which
    // may come after the monitor has gone.
    const std::shared_ptr<PassthroughSubject<bool>> networkStatuses_ = std::make_shared<PassthroughSubject<bool>>();
    std::optional<Subscription> networkStatusSubscription_;
    std::unique_ptr<NetworkPathMonitor> pathMonitor_;
    TaskHandle<void> polledSampleTask_;
    std::optional<Subscription> pollTimer_;
    bool isRefreshingBluetooth_ = false;
    bool bluetoothRefreshPending_ = false;
    std::optional<Subscription> appRefreshTimer_;
    std::unique_ptr<LocationProvider> locationProvider_;
    const DiagLog diagLog_{"SystemStateMonitor"};
    // The later refreshes and the Bluetooth listings; those left when the monitor goes are cancelled.
    TaskSet tasks_;
};

}  // namespace vell
