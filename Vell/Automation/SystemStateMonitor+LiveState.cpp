/*
 * Builds a complete reading of the system from scratch, without touching a monitor's published
 * state. Blocking probes run on the worker pool, volumes and the polled sample side by side, and
 * the coroutine gathers their results before filling in the rest directly. Location, script
 * outcomes, image hashes and items seeking attention keep their default values.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/SystemProbeTask.h"

#include <algorithm>

namespace vell {

Task<SystemState> SystemStateMonitor::refreshLiveState(Dependencies dependencies, const TriggerFeatureFlagsManager& flags) {
    SystemState live;
    Applications applications = readApplications(dependencies.workspace);
    live.frontmostAppBundleID = std::move(applications.frontmostBundleID);
    live.runningAppBundleIDs = std::move(applications.regularBundleIDs);
    const PolledSwitches switches = PolledSwitches::live(flags.isEnabled(TriggerFeature::wifiSSID),
                                                         flags.isEnabled(TriggerFeature::recordingDevices));
    // The flags are all read before the first co_await, so the reference to them isn't used after
    // the coroutine has been suspended.
    const bool listsBluetooth = flags.isEnabled(TriggerFeature::bluetooth);

    const auto volumeListing =
        startSystemProbe([&volumes = dependencies.volumes] { return listMountedVolumes(volumes); });
    const auto sampling =
        startSystemProbe([dependencies, switches] { return collectPolledSample(dependencies, switches); });
    const PolledSample sample = co_await sampling.value();
    if (listsBluetooth) {
        // The Bluetooth listing starts once the sample is back, and not at all when the feature is
        // off, which leaves the names empty.
        const auto bluetoothListing = startSystemProbe(
            [&bluetooth = dependencies.bluetooth] { return listConnectedBluetoothDevices(bluetooth); });
        live.connectedBluetoothDeviceNames = co_await bluetoothListing.value();
    }
    live.mountedVolumes = co_await volumeListing.value();

    live.power = PowerSourceMonitor::currentState(dependencies.powerSources);
    live.isNetworkConnected = isNetworkReachable(dependencies.networkPaths);
    copyPolledSample(sample, live);
    live.screenCount = static_cast<std::int64_t>(dependencies.screens.screens().size());
    live.externalDisplayConnected = hasExternalDisplay(dependencies.screens);
    // Derived from mountedVolumes, so it must follow the volume listing. With one network share
    // and nothing else mounted it is false.
    live.externalDriveConnected =
        std::ranges::any_of(live.mountedVolumes, [](const MountedVolume& volume) { return !volume.isNetwork; });
    live.energyMode = EnergyModeMonitor::currentMode(dependencies.dynamicStore, dependencies.processPowerInfo);
    live.thermalState = dependencies.processPowerInfo.thermalState();
    co_return live;
}

}  // namespace vell
