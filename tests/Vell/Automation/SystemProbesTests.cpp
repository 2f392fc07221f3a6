#include "Simulator/Protocol/CallNames.h"
#include "Vell/Automation/SystemStateMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <unordered_set>

namespace vell::test {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class SystemProbesTest : public sim::test::SimulatedMacTest {
protected:
    std::unordered_set<MountedVolume> listed() { return SystemStateMonitor::listMountedVolumes(platform.volumes()); }
};

// What the file manager reads of each volume decides whether it is listed, and as what.
TEST_F(SystemProbesTest, TheVolumesListedAreTheNetworkRemovableOrNotInternalOnes) {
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
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        world.mountVolume(testCase.volume);
        if (testCase.listedAs) expected.insert(*testCase.listedAs);
        EXPECT_EQ(listed(), expected);
    }
}

// A list the system refuses gives none; a volume whose values cannot be read is left out.
TEST_F(SystemProbesTest, AFailingReadLeavesOutWhatItWasFor) {
    world.unmountVolume("Macintosh HD");
    world.mountVolume({.mountPoint = "/Volumes/One", .name = "One"});
    world.mountVolume({.mountPoint = "/Volumes/Two", .name = "Two"});
    failNext(sim::callNames::system::mountedVolumes, 5);
    EXPECT_THAT(listed(), IsEmpty());
    failNext(sim::callNames::system::volumeResourceValues, 5);
    EXPECT_THAT(listed(), UnorderedElementsAre(MountedVolume{.name = "Two"}));
}

}  // namespace
}  // namespace vell::test
