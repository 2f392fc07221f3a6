/*
 * Checks the snapshot type as a plain value: what a fresh one holds and when two are equal.
 * Equality matters because the monitor publishes a snapshot only when it differs from the one
 * before. The tests change single fields, fill collections in different orders and vary single
 * parts of nested values.
 */
#include "Vell/Automation/SystemState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vell::test {
namespace {

// Two defaults are not empty: before anything is observed the network counts as connected and
// there is one screen.
TEST(SystemStateTests, DefaultsAreThoseBeforeTheFirstObservation) {
    const SystemState state;
    EXPECT_EQ(state.power, PowerState{});
    EXPECT_TRUE(state.isNetworkConnected);
    EXPECT_EQ(state.screenCount, 1);
    EXPECT_EQ(state.energyMode, EnergyMode::automatic);
    EXPECT_EQ(state.thermalState, ThermalState::nominal);
    EXPECT_FALSE(state.isVPNActive || state.externalDisplayConnected || state.externalDriveConnected ||
                 state.isFocusActive || state.isCameraInUse || state.isMicrophoneInUse);
    EXPECT_TRUE(state.runningAppBundleIDs.empty() && state.mountedVolumes.empty() && state.scriptOutcomes.empty() &&
                state.imageHashes.empty() && state.exactImageHashes.empty() && state.itemsSeekingAttention.empty());
    // Tests whether a value is present, not what it is; a latitude of 0 would count as set.
    EXPECT_FALSE(state.frontmostAppBundleID || state.wifiSSID || state.audioOutputDeviceName ||
                 state.activeFocusModeName || state.currentLatitude || state.currentLongitude);
}

TEST(SystemStateTests, SnapshotsDifferInAnyFieldAndContentsCompareRegardlessOfOrder) {
    const SystemState defaults;
    EXPECT_EQ(defaults, SystemState{});

    // Each entry changes one field of a fresh snapshot. Two of them are easy to lose in a
    // comparison: a battery percentage of 0, which is a reading and differs from the default, and
    // a script outcome whose content is all defaults but whose path is new.
    const struct {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(SystemState&);
    } changes[] = {
        {"the screen count", [](SystemState& state) { state.screenCount = 2; }},
        {"a battery percentage of 0", [](SystemState& state) { state.power.batteryPercentage = 0.0; }},
        {"a script outcome", [](SystemState& state) { state.scriptOutcomes["/s.scpt"] = {}; }},
        {"a latitude", [](SystemState& state) { state.currentLatitude = 51.5; }},
        {"the thermal state", [](SystemState& state) { state.thermalState = ThermalState::fair; }},
        {"an exact image hash", [](SystemState& state) { state.exactImageHashes["item"] = 7; }},
        {"an item seeking attention", [](SystemState& state) { state.itemsSeekingAttention.insert("item"); }},
    };
    for (const auto& [name, change] : changes) {
        SystemState changed;
        change(changed);
        EXPECT_NE(changed, defaults) << name;
    }

    // Both snapshots receive the same three identifiers, one as a, b, c and the other as c, b, a.
    // Neither the sets nor the map of hashes may let that order show.
    SystemState forwards;
    SystemState backwards;
    for (const char* identifier : {"com.example.a", "com.example.b", "com.example.c"}) {
        forwards.runningAppBundleIDs.insert(identifier);
        forwards.mountedVolumes.insert({identifier, "", false, false});
        forwards.imageHashes[identifier] = 1;
    }
    for (const char* identifier : {"com.example.c", "com.example.b", "com.example.a"}) {
        backwards.runningAppBundleIDs.insert(identifier);
        backwards.mountedVolumes.insert({identifier, "", false, false});
        backwards.imageHashes[identifier] = 1;
    }
    EXPECT_EQ(forwards, backwards);
}

TEST(SystemStateTests, OutcomesVolumesAndCoordinatesCompareByEveryPart) {
    SystemState withOutcome;
    withOutcome.scriptOutcomes["/check.scpt"] = {0, "ok", {"ok"}};
    SystemState withOtherExit = withOutcome;
    withOtherExit.scriptOutcomes["/check.scpt"].exitCode = 1;
    EXPECT_NE(withOutcome, withOtherExit);
    // Exit code and text are the same here; only the last part differs, one entry against none.
    EXPECT_NE((ScriptOutcome{0, "ok", {"ok"}}), (ScriptOutcome{0, "ok", {}}));

    const MountedVolume local{"Backup", "1234", true, false};
    const MountedVolume network{"Backup", "1234", true, true};
    // Three volumes go in, but the second "local" equals the first, so two remain. The network
    // flag must therefore take part in the comparison.
    const std::unordered_set<MountedVolume> volumes = {local, network, local};
    EXPECT_EQ(volumes.size(), 2u) << "a volume differing only in being a network one is another member";

    // NaN is unequal even to itself, and the comparison of snapshots passes that on. A snapshot
    // with such a coordinate looks changed even when compared with itself.
    SystemState notANumber;
    notANumber.currentLongitude = std::nan("");
    EXPECT_NE(notANumber, notANumber) << "a coordinate that is no number equals nothing";
}

}  // namespace
}  // namespace vell::test
