#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Files/UserFolders.h"
#include "Platform/PlatformBinding.h"
#include "Simulator/Protocol/CallNames.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Automation/FocusAssertions.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The dependencies are taken by value so that the coroutine's frame holds its own copy across
// suspension. The flags and the result are references, so the caller must keep both alive until
// the task ends. The result is assigned only after the refresh completes, so an optional that is
// still empty means it did not finish.
Task<void> takeLiveState(SystemStateMonitor::Dependencies dependencies, const TriggerFeatureFlagsManager& flags,
                         std::optional<SystemState>& into) {
    into = co_await SystemStateMonitor::refreshLiveState(dependencies, flags);
}

// Cameras that note what the probe asks of them.
class AskedCameras final : public CameraHardware {
public:
    // One entry per camera, in identifier order: entry 0 is device 1.
    explicit AskedCameras(std::vector<bool> running) : running_(std::move(running)) {}

    // The size is in bytes, four for each identifier, so three cameras answer 12.
    HardwareRead<std::uint32_t> deviceListSize() override {
        ++listQueries;
        return {.value = static_cast<std::uint32_t>(running_.size() * 4)};
    }
    // The identifiers are worked out from the size the caller passes, not from the stored list: 12
    // gives 1, 2 and 3. A probe that did not hand back the size it was told would see a different
    // number of devices.
    HardwareRead<std::vector<HardwareObjectID>> deviceList(std::uint32_t size) override {
        ++listQueries;
        std::vector<HardwareObjectID> ids;
        for (HardwareObjectID id = 1; id <= size / 4; ++id) ids.push_back(id);
        return {.value = ids};
    }
    // The device is noted before the answer is looked up, so the order of questions is kept.
    // Identifiers start at 1, hence the subtraction, and at() throws for one outside the list.
    HardwareRead<std::uint32_t> isRunningSomewhere(HardwareObjectID device) override {
        askedDevices.push_back(device);
        return {.value = running_.at(device - 1) ? 1u : 0u};
    }

    // Shared by the size and the data query, so one complete read of the list counts as 2.
    int listQueries = 0;
    std::vector<HardwareObjectID> askedDevices;

private:
    std::vector<bool> running_;
};

// Keeps the arranging steps short and gives the probes their arguments from the simulated
// platform. Changes made through mac() or world last for the rest of a test, so a test that loops
// over cases has to reset whatever an earlier case could leave behind.
class SystemProbesTest : public sim::test::SimulatedMacTest {
protected:
    // The result is a set, so expectations on it must not depend on the order of mounting.
    std::unordered_set<MountedVolume> listed() { return SystemStateMonitor::listMountedVolumes(platform.volumes()); }
    SystemStateMonitor::Dependencies dependencies() { return SystemStateMonitor::Dependencies::of(platform); }
    // Do Not Disturb's assertions file in the test's home folder: one record in the first element, or none.
    void writeFocusAssertions(bool withRecord) {
        const auto file = homeDirectory() / kFocusAssertionsPath;
        // The folders have to exist first, since opening an output stream does not create them.
        std::filesystem::create_directories(file.parent_path());
        // Opening truncates an earlier file, and the temporary stream closes at the end of the
        // statement, so the text is complete before a probe reads it. Without a record the file is
        // still well formed and just has an empty list, which is a different case from having no
        // file.
        std::ofstream(file) << (withRecord ? R"({"data":[{"storeAssertionRecords":[{"assertionUUID":"A"}]}]})"
                                           : R"({"data":[{"storeAssertionRecords":[]}]})");
    }
    // The decision is filed under the app's own bundle identifier, the one that the prompts are
    // later checked against.
    void decide(sim::AskedPermission permission, sim::PermissionDecision decision) {
        world.decidePermission(permission, vellIdentity().bundleIdentifier, decision);
    }
    sim::PolledSystemState& mac() { return world.polledState(); }
};

// What the file manager reads of each volume decides whether it is listed, and as what.
TEST_F(SystemProbesTest, TheVolumesListedAreTheNetworkRemovableOrNotInternalOnes) {
    // The rows differ from a plain external local disk only in the fields they set. Ejectable
    // counts as removable even on an internal volume, a network share is listed although it is
    // marked internal, and a volume without a name takes the last part of its mount point,
    // "Untitled 2".
    const struct {
        const char* what;
        sim::Volume volume;
        std::optional<MountedVolume> listedAs;
    } cases[] = {
        {"an internal fixed local disk",
         {.mountPoint = "/Volumes/Data", .name = "Data", .uuid = "D", .isInternal = true}, std::nullopt},
        {"an external disk", {.mountPoint = "/Volumes/Backup", .name = "Backup", .uuid = "B"},
         MountedVolume{.name = "Backup", .uuid = "B"}},
        {"an internal ejectable disk image",
         {.mountPoint = "/Volumes/Installer", .name = "Installer", .isInternal = true, .isEjectable = true},
         MountedVolume{.name = "Installer", .isRemovable = true}},
        {"an internal removable card", {.mountPoint = "/Volumes/Card", .name = "Card", .isInternal = true, .isRemovable = true},
         MountedVolume{.name = "Card", .isRemovable = true}},
        {"a network share", {.mountPoint = "/Volumes/Share", .name = "Share", .isInternal = true, .isLocal = false},
         MountedVolume{.name = "Share", .isNetwork = true}},
        {"a volume without a name", {.mountPoint = "/Volumes/Untitled 2", .uuid = "U"},
         MountedVolume{.name = "Untitled 2", .uuid = "U"}},
        {"a hidden volume", {.mountPoint = "/Volumes/Recovery", .name = "Recovery", .isHidden = true}, std::nullopt},
    };
    // Each case's volume joins those of the cases before it, all of different names.
    std::unordered_set<MountedVolume> expected;
    // Nothing is unmounted between cases, so each comparison also checks that the volumes listed
    // earlier are still there. A volume that should be left out leaves the expected set as it was.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        world.mountVolume(testCase.volume);
        if (testCase.listedAs) expected.insert(*testCase.listedAs);
        EXPECT_EQ(listed(), expected);
    }
}

// Reachable means the reachable flag without the connection-required one; flags that cannot be read mean not.
TEST_F(SystemProbesTest, TheNetworkIsReachableOnlyWhileOnlineAndReadable) {
    EXPECT_TRUE(SystemStateMonitor::isNetworkReachable(platform.networkPaths()));
    // The Mac is still online here, so the false answer can come only from the failed read.
    failNext(sim::callNames::system::reachabilityFlags, 5);
    EXPECT_FALSE(SystemStateMonitor::isNetworkReachable(platform.networkPaths()));
    world.setNetworkOnline(false);
    EXPECT_FALSE(SystemStateMonitor::isNetworkReachable(platform.networkPaths()));
}

// A list the system refuses gives none; a volume whose values cannot be read is left out.
TEST_F(SystemProbesTest, AFailingReadLeavesOutWhatItWasFor) {
    // With the startup volume gone, One is the first volume whose values are read, so the single
    // failure below falls on it and not on a volume that would be left out anyway.
    world.unmountVolume("Macintosh HD");
    world.mountVolume({.mountPoint = "/Volumes/One", .name = "One"});
    world.mountVolume({.mountPoint = "/Volumes/Two", .name = "Two"});
    failNext(sim::callNames::system::mountedVolumes, 5);
    EXPECT_THAT(listed(), IsEmpty());
    // Only one read fails: One is dropped, while Two is read normally and stays.
    failNext(sim::callNames::system::volumeResourceValues, 5);
    EXPECT_THAT(listed(), UnorderedElementsAre(MountedVolume{.name = "Two"}));
}

// The default output's name, absent without one or when either read fails.
TEST_F(SystemProbesTest, TheAudioOutputIsTheDefaultDevicesName) {
    // The changes are stored as functions so that each one runs inside the loop, right before its
    // own read. Run while the table was being built, they would overwrite one another and arm the
    // failures too early.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::optional<std::string> name;
    } cases[] = {
        {"the Mac's speakers", [] {}, "MacBook Pro Speakers"},
        {"headphones picked", [&] { mac().setAudioOutput("AirPods Pro"); }, "AirPods Pro"},
        {"no default output", [&] { mac().setAudioOutput(std::nullopt); }, std::nullopt},
        {"the device unreadable", [&] { failNext(sim::callNames::system::audioDefaultOutputDevice, 1852797029); },
         std::nullopt},
        {"the name unreadable", [&] { failNext(sim::callNames::system::audioObjectName, 2003332927); }, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Puts a working output back before each case. Otherwise the row without a default output
        // would leave none for the rows after it, and they would find no name whether or not their
        // read failed.
        mac().setAudioOutput("MacBook Pro Speakers");
        testCase.arrange();
        EXPECT_EQ(SystemStateMonitor::currentAudioOutputDeviceName(platform.audioHardware()), testCase.name);
    }
}

// A VPN shows as an interface of its own in the scoped proxy settings, its name holding a VPN's mark.
TEST_F(SystemProbesTest, AVPNIsAScopedInterfaceNamedLikeOne) {
    // "en1" shows that a scoped interface alone is not enough, and "UTUN3" that the marks are
    // matched with their letter case.
    const struct {
        std::optional<std::string> interface;
        bool vpn;
    } cases[] = {
        {std::nullopt, false}, {"en1", false}, {"utun3", true}, {"ppp0", true},
        {"ipsec0", true},      {"tap1", true}, {"UTUN3", false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.interface.value_or("no VPN"));
        mac().vpnInterface = testCase.interface;
        EXPECT_EQ(SystemStateMonitor::detectVPN(platform.networkProxies()), testCase.vpn);
    }
    failNext(sim::callNames::system::proxySettings, 5);
    EXPECT_FALSE(SystemStateMonitor::detectVPN(platform.networkProxies())) << "no settings";
}

// The status centre answers when allowed to; otherwise the assertions file does.
TEST_F(SystemProbesTest, TheFocusIsTheStatusCentresWhenAuthorizedElseTheAssertionsFiles) {
    // The rows set the two sources against each other. Authorized and off gives false despite a
    // record in the file, and denied with the centre on gives false when the file has no record,
    // so the answer follows the permission and does not combine the sources.
    const struct {
        const char* what;
        sim::PermissionDecision decision;
        bool focusOn;
        std::optional<bool> fileWithRecord;  // none: no file
        bool focus;
    } cases[] = {
        {"authorized, on", sim::PermissionDecision::authorized, true, std::nullopt, true},
        {"authorized, off, whatever the file", sim::PermissionDecision::authorized, false, true, false},
        {"undecided, a record in the file", sim::PermissionDecision::notDetermined, true, true, true},
        {"denied, no record", sim::PermissionDecision::denied, true, false, false},
        {"denied, no file", sim::PermissionDecision::denied, true, std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        decide(sim::AskedPermission::focusStatus, testCase.decision);
        mac().isFocusOn = testCase.focusOn;
        // Removes the file an earlier case may have written; otherwise "denied, no file" would
        // read a leftover one. Removing a folder that does not exist is not an error.
        std::filesystem::remove_all(homeDirectory() / "Library");
        if (testCase.fileWithRecord) writeFocusAssertions(*testCase.fileWithRecord);
        EXPECT_EQ(SystemStateMonitor::isFocusActive(platform.focusStatusCenter()), testCase.focus);
    }
    // The centre would say off and the file holds a record, so a true answer after the failed
    // status read can come only from the file.
    decide(sim::AskedPermission::focusStatus, sim::PermissionDecision::authorized);
    mac().isFocusOn = false;
    writeFocusAssertions(true);
    failNext(sim::callNames::system::focusStatus, 5);
    EXPECT_TRUE(SystemStateMonitor::isFocusActive(platform.focusStatusCenter()))
        << "a status the centre does not give falls back on the file";
}

// The person is asked only when they never decided.
TEST_F(SystemProbesTest, FocusAuthorizationIsAskedOnlyWhenNeverDecided) {
    // No decision has been made yet, so this request should prompt. The second one comes after a
    // denial and should not.
    SystemStateMonitor::requestFocusAuthorizationIfNeeded(platform.focusStatusCenter());
    decide(sim::AskedPermission::focusStatus, sim::PermissionDecision::denied);
    SystemStateMonitor::requestFocusAuthorizationIfNeeded(platform.focusStatusCenter());
    // Work that either request left on the run loop gets to finish before the prompts are counted,
    // so an unwanted second prompt would show up in the list.
    settle();
    EXPECT_THAT(world.permissionPrompts(),
                ElementsAre(std::pair(sim::AskedPermission::focusStatus, vellIdentity().bundleIdentifier)));
}

// Some camera running, or some active input stream, is in use; a device whose read fails is passed over.
TEST_F(SystemProbesTest, RecordingDevicesAreInUseWhenOneRuns) {
    // The running camera comes second, so the probe has to go past an idle one to find it.
    mac().cameras = {{.id = 70, .name = "Desk"}, {.id = 71, .name = "Doc", .isRunning = true}};
    EXPECT_TRUE(SystemStateMonitor::detectCameraInUse(platform.cameraHardware()));
    // The failure is used up by Desk, the first device asked; Doc is still read and is running.
    failNext(sim::callNames::system::cameraIsRunningSomewhere, 5);
    EXPECT_TRUE(SystemStateMonitor::detectCameraInUse(platform.cameraHardware())) << "the first device is skipped";
    // Without the list there is nothing to ask, so either failing query gives false although Doc
    // is still running.
    for (const char* call : {sim::callNames::system::cameraDeviceListSize, sim::callNames::system::cameraDeviceList}) {
        SCOPED_TRACE(call);
        failNext(call, 5);
        EXPECT_FALSE(SystemStateMonitor::detectCameraInUse(platform.cameraHardware()));
    }
    mac().setCameraInUse(false);
    EXPECT_FALSE(SystemStateMonitor::detectCameraInUse(platform.cameraHardware()));
    mac().cameras.clear();
    EXPECT_FALSE(SystemStateMonitor::detectCameraInUse(platform.cameraHardware()));

    EXPECT_FALSE(SystemStateMonitor::detectMicrophoneInUse(platform.audioHardware()));
    // Only the second stream, 82, is active, so a probe that looked at just the first stream of a
    // device would miss it.
    mac().audioDevices.push_back({.id = 80, .name = "Interface", .inputStreams = {{.id = 81}, {.id = 82, .isActive = true}}});
    EXPECT_TRUE(SystemStateMonitor::detectMicrophoneInUse(platform.audioHardware())) << "a later stream of a later device";
    // Each failure hits one call only, the first of its kind, so the probe must carry on after it
    // and still reach the active stream.
    for (const char* call : {sim::callNames::system::audioInputStreamListSize, sim::callNames::system::audioInputStreamList,
                             sim::callNames::system::audioStreamIsActive}) {
        SCOPED_TRACE(call);
        failNext(call, 5);
        EXPECT_TRUE(SystemStateMonitor::detectMicrophoneInUse(platform.audioHardware())) << "only one device skipped";
    }
    // These failures take away the whole device list, so the answer is false even though stream 82
    // is still active.
    for (const char* call : {sim::callNames::system::audioDeviceListSize, sim::callNames::system::audioDeviceList}) {
        SCOPED_TRACE(call);
        failNext(call, 5);
        EXPECT_FALSE(SystemStateMonitor::detectMicrophoneInUse(platform.audioHardware()));
    }
}

// The list is read with one size and one data query, and no device after the first running one is asked.
TEST(CameraProbeTest, TheProbeStopsAtTheFirstRunningCamera) {
    // Camera 1 is idle while 2 and 3 both run, so the probe should ask 1 and 2 and never reach 3.
    // A test without the simulated Mac is enough, since the probe takes the hardware as an
    // argument.
    AskedCameras cameras({false, true, true});
    EXPECT_TRUE(SystemStateMonitor::detectCameraInUse(cameras));
    EXPECT_EQ(cameras.listQueries, 2);
    EXPECT_THAT(cameras.askedDevices, ElementsAre(1, 2));
}

// Empty names are ignored; equal names count once, the first one's connection kept; connected ones first.
TEST_F(SystemProbesTest, BluetoothDevicesAreListedByName) {
    // AirPods is paired twice, first unconnected and then connected, which makes the two lists
    // below treat it differently.
    mac().bluetoothDevices = {{"mouse", true},    {"Keyboard", false}, {"", true},
                              {"AirPods", false}, {"AirPods", true},   {"Trackpad", true}};
    // AirPods appears because one of its entries is connected, even though the first is not. The
    // order is by character code, so capitals come before "mouse".
    EXPECT_THAT(SystemStateMonitor::listConnectedBluetoothDevices(platform.bluetooth()),
                ElementsAre("AirPods", "Trackpad", "mouse"));
    using Paired = SystemStateMonitor::PairedDevice;
    // Here AirPods keeps the state of its first entry and so falls among the unconnected ones.
    // Within each group the order ignores letter case, which puts "mouse" ahead of "Trackpad",
    // unlike the list above.
    EXPECT_THAT(SystemStateMonitor::pairedBluetoothDevices(platform.bluetooth()),
                ElementsAre(Paired{"mouse", true}, Paired{"Trackpad", true}, Paired{"AirPods", false},
                            Paired{"Keyboard", false}));
    failNext(sim::callNames::system::bluetoothPairedDevices, 5);
    EXPECT_THAT(SystemStateMonitor::listConnectedBluetoothDevices(platform.bluetooth()), IsEmpty());
    // Armed again because the earlier failure was used up by the call before it.
    failNext(sim::callNames::system::bluetoothPairedDevices, 5);
    EXPECT_THAT(SystemStateMonitor::pairedBluetoothDevices(platform.bluetooth()), IsEmpty());
}

// Each probe of the polled sample runs only with its switch; the Wi-Fi tells its network, none without one.
TEST_F(SystemProbesTest, ThePolledSampleAsksOnlyWhatItsSwitchesSay) {
    // Everything the sample can report is switched on first, so a field left at its default must
    // come from its switch being off and not from the Mac having nothing to tell.
    mac().vpnInterface = "utun3";
    mac().wiFi = sim::WiFiInterface{.ssid = "Home"};
    mac().setMicrophoneInUse(true);
    mac().setCameraInUse(true);
    decide(sim::AskedPermission::focusStatus, sim::PermissionDecision::authorized);
    mac().isFocusOn = true;
    using Sample = SystemStateMonitor::PolledSample;
    EXPECT_EQ(SystemStateMonitor::collectPolledSample(dependencies(), {}), Sample{});
    const Sample all{.audioOutputDeviceName = "MacBook Pro Speakers", .isVPNActive = true, .wifiSSID = "Home",
                     .isFocusActive = true, .isCameraInUse = true, .isMicrophoneInUse = true};
    EXPECT_EQ(SystemStateMonitor::collectPolledSample(
                  dependencies(), {.audioOutput = true, .vpn = true, .wifiSSID = true, .focusMode = true,
                                   .recordingDevices = true}),
              all);
    // With both arguments false the live switches leave out the network name and the two recording
    // flags, while audio, VPN and focus are still read.
    Sample live = all;
    live.wifiSSID.reset();
    live.isCameraInUse = live.isMicrophoneInUse = false;
    EXPECT_EQ(SystemStateMonitor::collectPolledSample(dependencies(), SystemStateMonitor::PolledSwitches::live(false, false)),
              live);

    // An interface that has joined no network and a Mac without an interface both give no name.
    const struct {
        std::optional<sim::WiFiInterface> wiFi;
        std::optional<std::string> ssid;
    } networks[] = {{sim::WiFiInterface{.ssid = "Office"}, "Office"},
                    {sim::WiFiInterface{}, std::nullopt},
                    {std::nullopt, std::nullopt}};
    for (const auto& network : networks) {
        mac().wiFi = network.wiFi;
        EXPECT_EQ(SystemStateMonitor::collectPolledSample(dependencies(), {.wifiSSID = true}).wifiSSID, network.ssid);
    }
}

// The live snapshot reads audio and VPN whatever the features, the rest as the flags have them, never a location.
TEST_F(SystemProbesTest, TheLiveSnapshotTouchesNoMonitorAndNeverLocates) {
    // Gives the flags a store of their own, so the first snapshot starts with no features enabled.
    FreshStandardDefaults standardDefaults;
    TriggerFeatureFlagsManager flags(standardDefaults.defaults());
    const PlatformBinding binding(platform);
    // Wi-Fi and Bluetooth both have something to report from the start, so their absence from the
    // first snapshot is due to the flags.
    mac().vpnInterface = "ppp0";
    mac().wiFi = sim::WiFiInterface{.ssid = "Home"};
    mac().bluetoothDevices = {{"AirPods", true}};
    // Access is granted so that the missing coordinates at the end cannot be put down to a refused
    // permission.
    decide(sim::AskedPermission::location, sim::PermissionDecision::authorized);
    world.mountVolume({.mountPoint = "/Volumes/Stick", .name = "Stick", .isRemovable = true});
    const sim::Pid music = launch("com.apple.Music");
    world.activate(music);
    settle();

    // Each call starts a refresh on the main run loop and settles it before returning. The task
    // writes into the local optional by reference, so it must finish inside this function. If it
    // does not, the expectation fails and a default state is returned, which lets the test go on
    // without reading an empty optional.
    const auto snapshot = [&] {
        std::optional<SystemState> taken;
        const TaskHandle<void> task = startTask(RunLoop::main(), takeLiveState(dependencies(), flags, taken));
        settle();
        EXPECT_TRUE(taken.has_value());
        return taken.value_or(SystemState{});
    };
    // No feature is enabled yet: audio, VPN, the frontmost app, drives and screens are filled in,
    // while Wi-Fi and Bluetooth stay empty.
    const SystemState plain = snapshot();
    EXPECT_EQ(plain.audioOutputDeviceName, "MacBook Pro Speakers");
    EXPECT_TRUE(plain.isVPNActive);
    EXPECT_EQ(plain.wifiSSID, std::nullopt);
    EXPECT_THAT(plain.connectedBluetoothDeviceNames, IsEmpty());
    EXPECT_EQ(plain.frontmostAppBundleID, "com.apple.Music");
    EXPECT_TRUE(plain.externalDriveConnected);
    EXPECT_EQ(plain.screenCount, 1);

    // The same Mac is read again with three features on. Wi-Fi and Bluetooth now appear, but the
    // coordinates stay absent although the location feature is among them.
    flags.setEnabledRawValues({"wifiSSID", "bluetooth", "location"});
    const SystemState featured = snapshot();
    EXPECT_EQ(featured.wifiSSID, "Home");
    EXPECT_THAT(featured.connectedBluetoothDeviceNames, ElementsAre("AirPods"));
    EXPECT_EQ(featured.currentLatitude, std::nullopt);
    EXPECT_EQ(featured.currentLongitude, std::nullopt);
}

}  // namespace
}  // namespace vell::test
