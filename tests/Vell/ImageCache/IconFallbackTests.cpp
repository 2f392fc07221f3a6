/*
 * Tests the icons used for menu bar items when a substitute for a captured picture is wanted.
 * Items in three system namespaces get Control Center's icon, and others get the icon of their
 * source process, remembered by process identifier. The tests often quit an application before
 * asking again: a fresh lookup would then find nothing, so an icon in the answer must come from
 * memory. A failed lookup of a process is remembered too, until its entry is removed or pruned,
 * whereas a failed lookup of Control Center is repeated.
 */
#include "Vell/Items/MenuBarItemIconFallback.h"

#include "Platform/Workspace/Workspace.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

// Every test runs in a process of its own, so the remembered icons start empty.
class IconFallbackTest : public sim::test::SimulatedMacTest {
protected:
    // Items differ only in namespace and source process, the two things these tests vary.
    static MenuBarItem itemOf(const std::string& itemNamespace, std::optional<ProcessID> source) {
        return test::itemWithTag({MenuBarItemTag::Namespace::string(itemNamespace), "Item", 3, 0}, source);
    }

    Workspace& workspace = platform.workspace();
};

TEST_F(IconFallbackTest, TheSystemsNamespacesGetControlCentersIconOnceItRuns) {
    // This source has an icon of its own, so the null answers below show that system items do not
    // fall back to it.
    const sim::Pid app = launch("com.example.app");
    for (const char* itemNamespace : {"com.apple.controlcenter", "com.apple.systemuiserver", "com.apple.TextInputMenuAgent"}) {
        SCOPED_TRACE(itemNamespace);
        EXPECT_EQ(MenuBarItemIconFallback::fallbackIcon(workspace, itemOf(itemNamespace, app)), nullptr)
            << "looked up, and not found, while Control Center is not running";
    }

    launch("com.apple.controlcenter");
    // The same item got null a moment ago, so that miss was not remembered.
    const ImageRef controlCenter =
        MenuBarItemIconFallback::fallbackIcon(workspace, itemOf("com.apple.systemuiserver", app));
    ASSERT_NE(controlCenter, nullptr);
    EXPECT_NE(controlCenter, MenuBarItemIconFallback::icon(workspace, app)) << "not the source application's";
    world.quit(world.processWithBundleIdentifier("com.apple.controlcenter")->pid);
    // There is neither a source process nor a running Control Center left to ask, which leaves
    // memory as the only origin of this icon.
    EXPECT_EQ(MenuBarItemIconFallback::fallbackIcon(workspace, itemOf("com.apple.TextInputMenuAgent", std::nullopt)),
              controlCenter)
        << "kept once found";
}

TEST_F(IconFallbackTest, OtherItemsGetTheirSourceProcesssIconRememberedPerProcess) {
    const sim::Pid source = launch("com.example.source");
    const sim::Pid owner = launch("com.example.owner");
    MenuBarItem withoutSource = itemOf("com.example.owner", std::nullopt);
    // The owner is running and has the item's namespace, so an answer of null shows that neither
    // is used in place of the missing source.
    withoutSource.ownerPID = owner;
    EXPECT_EQ(MenuBarItemIconFallback::fallbackIcon(workspace, withoutSource), nullptr)
        << "the window's owner is not asked";

    const ImageRef icon = MenuBarItemIconFallback::fallbackIcon(workspace, itemOf("com.example.source", source));
    ASSERT_NE(icon, nullptr);
    world.quit(source);
    // The namespace differs and the process has quit, so the icon can only have been found by the
    // process identifier.
    EXPECT_EQ(MenuBarItemIconFallback::fallbackIcon(workspace, itemOf("com.example.other", source)), icon)
        << "a second item of the process is answered from the remembered icons";

    MenuBarItemIconFallback::removeIcon(source);
    EXPECT_EQ(MenuBarItemIconFallback::icon(workspace, source), nullptr)
        << "looked up again, with the application gone";
}

TEST_F(IconFallbackTest, AnIconNotFoundIsRememberedAsNoneUntilRemovedOrPruned) {
    // Processes are numbered in turn, so the next one's identifier is known before it runs.
    const sim::Pid first = launch("com.example.first");
    // Asking before the process exists plants the miss that the next lines rely on.
    EXPECT_EQ(MenuBarItemIconFallback::icon(workspace, first + 1), nullptr);
    // Stops the test if the numbering assumption fails, since the checks below would then look at
    // the wrong process.
    ASSERT_EQ(launch("com.example.later"), first + 1);
    EXPECT_EQ(MenuBarItemIconFallback::icon(workspace, first + 1), nullptr) << "remembered as having none";
    MenuBarItemIconFallback::removeIcon(first + 1);
    EXPECT_NE(MenuBarItemIconFallback::icon(workspace, first + 1), nullptr) << "looked up afresh once removed";

    const sim::Pid running = launch("com.example.running");
    const sim::Pid quitting = launch("com.example.quitting");
    ASSERT_NE(MenuBarItemIconFallback::icon(workspace, running), nullptr);
    ASSERT_NE(MenuBarItemIconFallback::icon(workspace, quitting), nullptr);
    world.quit(quitting);

    MenuBarItemIconFallback::pruneToRunningApplications(workspace);

    EXPECT_NE(MenuBarItemIconFallback::icon(workspace, running), nullptr) << "a running application's entry stays";
    // Quitting only after the pruning shows that the entry itself was kept, because a new lookup
    // could no longer find this icon.
    world.quit(running);
    EXPECT_NE(MenuBarItemIconFallback::icon(workspace, running), nullptr) << "and is still answered from memory";
    EXPECT_EQ(MenuBarItemIconFallback::icon(workspace, quitting), nullptr) << "the quit application's entry was pruned";
}

}  // namespace
}  // namespace vell
