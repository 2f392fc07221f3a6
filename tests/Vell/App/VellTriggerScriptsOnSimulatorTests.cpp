/*
 * Runs Vell on the simulator with one stored trigger whose condition is a shell script, and checks
 * that a menu bar item follows the script's result. The fixture writes the script and its marker
 * file first, then stores the trigger and its feature flag through the callback given to
 * SimulatedVell. The test waits for the item to show, deletes the marker and waits for the item to
 * go.
 */
#include "tests/Vell/App/Support/SimulatedVell.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

constexpr char kScriptRevealedTitle[] = "Dropbox";

// Vell on the wide display with a trigger whose script succeeds while a marker file exists; the marker is there
// as Vell starts.
class VellTriggerScriptsOnSimulatorTest : public ::testing::Test {
protected:
    // Members are initialised in this order and depend on it: writtenScript() reads folder and
    // marker, and the callback given to vell reads script. Destruction runs in reverse, so vell
    // goes before the folder that holds its script.
    const TemporaryFolder folder{"trigger-script"};
    const std::filesystem::path marker = folder.path() / "marker";
    const std::filesystem::path script = writtenScript();
    SimulatedVell vell{fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json", [this](SimulatedVell& preparing) {
                           EXPECT_TRUE(preparing.writeData(
                               "MenuBarItemTriggers",
                               R"([{"id":"00000000-0000-4000-8000-0000000000e2","name":"While marked",)"
                               R"("isEnabled":true,"itemIdentifier":"com.getdropbox.dropbox:Dropbox",)"
                               R"("itemDisplayName":"Dropbox","revealSection":"visible","hideSection":"hidden",)"
                               R"("condition":{"scriptResult":{"path":")" +
                                   script.string() + R"(","expectedOutput":""}}}])"));
                           EXPECT_TRUE(preparing.writeStrings("TriggerFeatureFlags", {"scriptResult"}));
                       }};

    std::filesystem::path writtenScript() const {
        const std::filesystem::path path = folder.path() / "marked.sh";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before it is made executable. Its exit status is that of `test -e`: 0 while the
        // marker exists, 1 once it is gone.
        std::ofstream(path) << "#!/bin/sh\ntest -e '" << marker.string() << "'\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        std::ofstream(marker) << "";
        return path;
    }
    std::string bar() const { return vell.simulator().run({"layout"}).out; }
};

TEST_F(VellTriggerScriptsOnSimulatorTest, AnItemShowsWhileItsScriptSucceeds) {
    ASSERT_TRUE(vell.waitFor([&] { return vell.hidesTheHiddenSection() && vell.isOnScreen(kScriptRevealedTitle); }))
        << "the set-up runs the script at once\n"
        << bar();

    // Only the file system changes here, so the item can hide only after the script has run again.
    // The 40 s limit leaves 8 s beyond the 30 s poll and the 2 s delay.
    std::filesystem::remove(marker);
    // The 30-second poll runs the script again, then the settle delay of 2 s.
    EXPECT_TRUE(vell.waitFor([&] { return !vell.isOnScreen(kScriptRevealedTitle); }, 40s)) << bar();
}

}  // namespace
}  // namespace vell::test
