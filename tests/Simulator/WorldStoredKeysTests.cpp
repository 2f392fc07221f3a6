/*
 * Checks that the settings the world keeps for status items under `NSStatusItem` keys agree with
 * what the `defaults` tool and `UserDefaults` read and write. The tests go both ways: the world
 * acts and the stored key is read back, or the tool writes a key and the bar is inspected. A
 * larger position stands farther left, so `barOrder` lists the items from the highest position
 * down. Timing matters: an item's keys count when it takes its name, the system spacing when its
 * application starts.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "tests/Simulator/WorldFixture.h"
#include "tests/Support/ToolProcess.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;
using vell::test::runTool;
using vell::test::ToolResult;

// The status bar keeps its keys in each owner's own domain file, where the `defaults` tool and the platform's
// defaults find them.
class WorldStoredKeysTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(plainDisplay());
    Pid alpha = launch("com.example.alpha");
    Pid beta = launch("com.example.beta");

    static ToolResult defaults(const std::vector<std::string>& arguments) { return runTool("defaults", arguments); }
    // An absent key makes the tool fail, which counts as a test failure here, so a test that
    // expects absence calls `defaults` itself and looks at the status. The newline the tool prints
    // stays in the result.
    static std::string readByTool(const std::string& domain, const std::string& key) {
        const ToolResult result = defaults({"read", domain, key});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }
};

TEST_F(WorldStoredKeysTest, CommandDragsRewriteThePositionInTheOwnersDomainAndKeepItsOtherSettings) {
    UserDefaults alphaDefaults("com.example.alpha");
    alphaDefaults.set("Greeting", std::string("hello"));
    const auto a = addItem(alpha, "a", 10);
    addItem(beta, "b", 20);

    commandDrag(a, [&] { return Point{0, frameOf(a).midY()}; });  // to the left end

    ASSERT_THAT(barOrder(display), ElementsAre("a", "b"));
    // Landing left of b, which stands at 20, gives a the position 21 in place of its 10.
    EXPECT_EQ(readByTool("com.example.alpha", "NSStatusItem Preferred Position a"), "21\n");
    EXPECT_EQ(alphaDefaults.realValue("NSStatusItem Preferred Position a"), 21);
    EXPECT_EQ(alphaDefaults.stringValue("Greeting"), "hello");
    EXPECT_FALSE(UserDefaults("com.example.beta").value("NSStatusItem Preferred Position a"));
}

TEST_F(WorldStoredKeysTest, VisibilityIsStoredAndTheItemsPositionGoesWithIt) {
    const auto item = addItem(beta, "item", 20);

    world.setVisible(item, false);
    EXPECT_EQ(readByTool("com.example.beta", "NSStatusItem Visible item"), "0\n");

    world.removeStatusItem(item);
    // Removal deletes the position but leaves the visibility, so a hidden item is still recorded
    // as hidden after it is gone.
    EXPECT_NE(defaults({"read", "com.example.beta", "NSStatusItem Preferred Position item"}).status, 0);
    EXPECT_EQ(UserDefaults("com.example.beta").boolValue("NSStatusItem Visible item"), false);
}

TEST_F(WorldStoredKeysTest, AnApplicationThatQuitsLeavesItsPositionsForTheNextLaunch) {
    addItem(alpha, "a", 10);
    addItem(beta, "b", 20);

    world.quit(alpha);
    EXPECT_EQ(readByTool("com.example.alpha", "NSStatusItem Preferred Position a"), "10\n");

    // No position is passed, so the stored 10 decides: below b's 20, hence to the right of b.
    addItem(launch("com.example.alpha"), "a");
    EXPECT_THAT(barOrder(display), ElementsAre("b", "a")) << "back at its stored place, not at the new items' end";
}

TEST_F(WorldStoredKeysTest, KeysWrittenByTheToolCountWhenAnItemTakesItsAutosaveName) {
    const auto left = addItem(alpha, "left", 30);
    const auto right = addItem(alpha, "right", 10);
    // The first key belongs to a name already taken and must change nothing yet; the other two
    // wait for names that no item has so far.
    for (const auto& [key, value] : {std::pair{"Preferred Position right", std::pair{"-float", "40"}},
                                     std::pair{"Preferred Position late", std::pair{"-int", "50"}},
                                     std::pair{"Visible gone", std::pair{"-bool", "false"}}}) {
        const ToolResult written =
            defaults({"write", "com.example.alpha", std::string("NSStatusItem ") + key, value.first, value.second});
        ASSERT_EQ(written.status, 0) << written.err;
    }

    // The bar reads an item's keys once, as the item takes its name; a later write waits for the next name.
    EXPECT_THAT(barOrder(display), ElementsAre("left", "right"));

    // The new name brings its stored 50, which beats left's 30, so the item moves from the right
    // end to the left end.
    world.setAutosaveName(right, "late");
    EXPECT_THAT(barOrder(display), ElementsAre("late", "left"));
    world.setAutosaveName(left, "gone");
    EXPECT_FALSE(world.statusItem(left)->visible);
    EXPECT_THAT(barOrder(display), ElementsAre("late"));
}

TEST_F(WorldStoredKeysTest, OnlyApplicationsStartedAfterTheSystemSpacingChangedSpaceTheirItemsByIt) {
    const StatusItemID a = addItem(alpha, "a", 10, kVariableStatusItemLength);
    const StatusItemID b = addItem(beta, "b", 20, kVariableStatusItemLength);
    const double before = frameOf(a).width();
    // Equal widths at the start let `before` serve as the baseline for both applications' items.
    ASSERT_EQ(frameOf(b).width(), before);

    const ToolResult written = defaults({"-currentHost", "write", "-globalDomain", "NSStatusItemSpacing", "-int", "20"});
    ASSERT_EQ(written.status, 0) << written.err;
    world.setItemSpacing(world.itemSpacing());  // lays the bar out again
    EXPECT_EQ(frameOf(a).width(), before) << "a running application keeps the spacing it started with";

    const Pid relaunched = world.relaunch(beta);
    settle();
    const StatusItem* again = nullptr;
    for (const StatusItem& item : world.statusItems()) {
        if (item.owner == relaunched) again = &item;
    }
    ASSERT_NE(again, nullptr);
    // The relaunched application reads the 20 written above, which makes its item 4 wider than
    // under the earlier spacing.
    EXPECT_EQ(frameOf(again->id).width(), before + 4);
    EXPECT_EQ(frameOf(a).width(), before);
}

}  // namespace
}  // namespace vell::sim::test
