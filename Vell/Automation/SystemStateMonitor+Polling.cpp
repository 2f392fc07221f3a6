/*
 * Polling turns the feature flags into switches, runs the blocking probes on the worker pool and
 * applies their results back on the main loop. A newer sample cancels the task of the one before
 * it, whereas Bluetooth listings run one at a time and merge the requests that arrive meanwhile.
 * Both coroutines check for cancellation after waiting and before they touch the monitor. Location
 * comes from a provider that must first be made by ensureLocationProvider; until then there are no
 * coordinates.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/SystemProbeTask.h"

namespace vell {

// Can be called repeatedly: the provider is made once, and permission is requested only while the
// user has not yet decided.
void SystemStateMonitor::ensureLocationProvider() {
    requireMainActor();
    if (!locationProvider_) locationProvider_ = std::make_unique<LocationProvider>(dependencies_.locationServices);
    LocationManager& manager = locationProvider_->manager();
    // The provider hears the answer; nothing waits for it.
    if (manager.authorizationStatus() == LocationAuthorizationStatus::notDetermined) manager.requestWhenInUseAuthorization();
}

void SystemStateMonitor::setLocationUpdates(bool on) {
    if (!locationProvider_ || on == locationProvider_->isUpdating()) return;
    if (on) {
        locationProvider_->startUpdates();
    } else {
        locationProvider_->stopUpdates();
    }
}

void SystemStateMonitor::refreshPolledSample() {
    if (!flags_) return;
    const PolledSwitches switches{
        .audioOutput = isEnabled(TriggerFeature::audioOutput),
        .vpn = isEnabled(TriggerFeature::vpn),
        .wifiSSID = isEnabled(TriggerFeature::wifiSSID),
        .focusMode = isEnabled(TriggerFeature::focusMode),
        .recordingDevices = isEnabled(TriggerFeature::recordingDevices),
    };
    // The location is taken now and travels with the task, so the coordinates applied later are
    // those known when sampling began.
    const std::optional<LocationCoordinate> location =
        isEnabled(TriggerFeature::location) && locationProvider_ ? locationProvider_->currentLocation() : std::nullopt;
    if (isEnabled(TriggerFeature::bluetooth)) refreshBluetoothDevices();
    // The older sampling goes on in the background; only its result is dropped.
    polledSampleTask_.cancel();
    polledSampleTask_ = startTask(RunLoop::main(), samplePolled(*this, switches, location));
}

Task<void> SystemStateMonitor::samplePolled(SystemStateMonitor& monitor, PolledSwitches switches,
                                            std::optional<LocationCoordinate> location) {
    const auto sampling = startSystemProbe(
        [dependencies = monitor.dependencies_, switches] { return collectPolledSample(dependencies, switches); });
    const PolledSample sample = co_await sampling.value();
    // Cancellation doesn't stop the probe, so a superseded sample still arrives here; without this
    // check it could overwrite newer values.
    if (isTaskCancelled()) co_return;
    monitor.applyPolledSample(sample, location);
}

void SystemStateMonitor::applyPolledSample(const PolledSample& sample, const std::optional<LocationCoordinate>& location) {
    // The flag is read again because it may have changed while the probe ran. If Bluetooth is now
    // off, names left from earlier are cleared along with this update.
    const bool keepsBluetooth = isEnabled(TriggerFeature::bluetooth);
    update([&](SystemState& next) {
        copyPolledSample(sample, next);
        // Both coordinates are set or cleared together, so an unknown location removes the last
        // one rather than leaving it stale.
        next.currentLatitude = location ? std::optional(location->latitude) : std::nullopt;
        next.currentLongitude = location ? std::optional(location->longitude) : std::nullopt;
        if (!keepsBluetooth) next.connectedBluetoothDeviceNames.clear();
    });
}

// Every field is overwritten, including those whose switch was off: they take the sample's
// default, which clears the earlier reading. Bluetooth names and coordinates are left to the
// callers.
void SystemStateMonitor::copyPolledSample(const PolledSample& sample, SystemState& state) {
    state.audioOutputDeviceName = sample.audioOutputDeviceName;
    state.isVPNActive = sample.isVPNActive;
    state.wifiSSID = sample.wifiSSID;
    state.isFocusActive = sample.isFocusActive;
    state.activeFocusModeName = sample.activeFocusModeName;
    state.isCameraInUse = sample.isCameraInUse;
    state.isMicrophoneInUse = sample.isMicrophoneInUse;
}

void SystemStateMonitor::refreshBluetoothDevices() {
    if (!isEnabled(TriggerFeature::bluetooth)) {
        update([](SystemState& next) { next.connectedBluetoothDeviceNames.clear(); });
        return;
    }
    // Requests during a listing leave just one mark, so three of them lead to one further listing,
    // which starts after them and sees their changes.
    if (isRefreshingBluetooth_) {
        bluetoothRefreshPending_ = true;
        return;
    }
    isRefreshingBluetooth_ = true;
    bluetoothRefreshPending_ = false;
    // Cancelled only when the monitor goes: each listing runs to its end.
    tasks_.add(startTask(RunLoop::main(), listBluetoothDevices(*this)));
}

Task<void> SystemStateMonitor::listBluetoothDevices(SystemStateMonitor& monitor) {
    const auto listing = startSystemProbe(
        [&bluetooth = monitor.dependencies_.bluetooth] { return listConnectedBluetoothDevices(bluetooth); });
    std::set<std::string> names = co_await listing.value();
    // Must come before any use of `monitor`, which may be gone once the task is cancelled.
    if (isTaskCancelled()) co_return;
    monitor.isRefreshingBluetooth_ = false;
    if (monitor.isEnabled(TriggerFeature::bluetooth)) {
        monitor.update([&](SystemState& next) { next.connectedBluetoothDeviceNames = std::move(names); });
    }
    // isRefreshingBluetooth_ is already false here; were it still true, this call would only set
    // the pending mark again and no listing would start.
    if (std::exchange(monitor.bluetoothRefreshPending_, false)) monitor.refreshBluetoothDevices();
}

}  // namespace vell
