/*
 * Starts the monitor and decides which sources it watches. start() stores the flags, follows the
 * power sources, fills in the power and display fields, then calls applyFeatureFlags(), which maps
 * the enabled features to observers, timers and the location provider. Each later flag change
 * leads back to applyFeatureFlags() through refreshLater(). Until start() has stored the flags,
 * every feature counts as off and applyFeatureFlags() returns at once.
 */
#include "Vell/Automation/SystemStateMonitor.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RemoveDuplicates.h"
#include "Platform/Platform.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

constexpr auto kAppRefreshInterval = std::chrono::seconds(1);
constexpr auto kPolledSampleInterval = std::chrono::seconds(5);

}  // namespace

// The values are matched to the struct's members by position, so a new dependency goes at the same
// place in both lists.
SystemStateMonitor::Dependencies SystemStateMonitor::Dependencies::of(Platform& platform) {
    return {platform.workspace(),      platform.screens(),          platform.powerSources(),
            platform.dynamicStore(),   platform.processPowerInfo(), platform.volumes(),
            platform.networkPaths(),   platform.audioHardware(),    platform.cameraHardware(),
            platform.networkProxies(), platform.wiFi(),             platform.bluetooth(),
            platform.focusStatusCenter(), platform.locationServices()};
}

SystemStateMonitor::SystemStateMonitor(const Dependencies& dependencies)
    : dependencies_(dependencies),
      state_(SystemState{}),
      powerMonitor_(dependencies.powerSources),
      energyModeMonitor_(dependencies.dynamicStore) {
    requireMainActor();
}

void SystemStateMonitor::start(TriggerFeatureFlagsManager& flags) {
    requireMainActor();
    flags_ = &flags;
    powerMonitor_.start();
    powerSubscription_ = powerMonitor_.state().publisher() | removeDuplicates() |
                         sink([this](const PowerState& power) { update([&](SystemState& next) { next.power = power; }); });
    // The flags tell from inside their own change: the sources are switched once it is over.
    flagsSubscription_ = flags.addChangeHandler([this] { refreshLater(&SystemStateMonitor::applyFeatureFlags); });
    // One update for the first values, so they reach the snapshot as a single change. The display
    // fields are filled in here even with the display feature off; only following them depends on
    // it.
    update([&](SystemState& next) {
        next.power = powerMonitor_.state().get();
        next.screenCount = static_cast<std::int64_t>(dependencies_.screens.screens().size());
        next.externalDisplayConnected = hasExternalDisplay(dependencies_.screens);
    });
    applyFeatureFlags();
}

bool SystemStateMonitor::isEnabled(TriggerFeature feature) const { return flags_ && flags_->isEnabled(feature); }

bool SystemStateMonitor::isAnyEnabled(std::initializer_list<TriggerFeature> features) const {
    return std::ranges::any_of(features, [this](TriggerFeature feature) { return isEnabled(feature); });
}

// Passes every source its full on or off answer rather than a difference, so running it again
// after a flag change also stops what is no longer needed.
void SystemStateMonitor::applyFeatureFlags() {
    if (!flags_) return;
    // Both features share the workspace observers; the one-second timer below runs for appRunning
    // only.
    setWorkspaceObservation(isAnyEnabled({TriggerFeature::frontmostApp, TriggerFeature::appRunning}));
    setTimer(appRefreshTimer_, isEnabled(TriggerFeature::appRunning), kAppRefreshInterval,
             &SystemStateMonitor::refreshAppState);
    setScreenObservation(isEnabled(TriggerFeature::display));
    setVolumeObservation(isEnabled(TriggerFeature::externalDrive));
    setNetworkObservation(isAnyEnabled({TriggerFeature::network, TriggerFeature::vpn}));
    setSystemLoadObservation(isAnyEnabled({TriggerFeature::energyMode, TriggerFeature::thermalPressure}));
    // Comes before setLocationUpdates. The Wi-Fi name needs the provider too, though not the
    // updates: macOS gives an SSID only to apps with location authorization, which making the
    // provider asks for.
    if (isAnyEnabled({TriggerFeature::wifiSSID, TriggerFeature::location})) ensureLocationProvider();
    setLocationUpdates(isEnabled(TriggerFeature::location));
    if (isEnabled(TriggerFeature::focusMode)) requestFocusAuthorizationIfNeeded(dependencies_.focusStatusCenter);
    setTimer(pollTimer_,
             isAnyEnabled({TriggerFeature::audioOutput, TriggerFeature::bluetooth, TriggerFeature::vpn,
                           TriggerFeature::wifiSSID, TriggerFeature::focusMode, TriggerFeature::location,
                           TriggerFeature::recordingDevices}),
             kPolledSampleInterval, &SystemStateMonitor::refreshPolledSample);
    // Also with no polled feature on: what was switched off is cleared at once.
    refreshPolledSample();
}

}  // namespace vell
