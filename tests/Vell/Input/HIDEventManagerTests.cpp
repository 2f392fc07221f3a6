/*
 * Drives the application's HID event manager on a simulated Mac with mouse events and pointer
 * positions, and reads back its public state. The first group covers counted disabling and the
 * health check, Command-drags of menu bar items with the recache after a drop, and the window
 * frames it keeps. The second group asks what lies under the pointer. Events posted through the
 * fixture are settled before the call returns, but the delayed work of a drop needs the simulated
 * clock moved forward. Armed faults stand for refusals by the system and also reveal whether a
 * call was made.
 */
#include "Simulator/Model/AccessibilityElement.h"
#include "tests/Vell/Foundation/PlantedMenuFrame.h"
#include "tests/Vell/Input/HIDEventManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(HIDEventManagerTest, DisablingIsCountedAndTimedFromTheLatestCall) {
    hid.disable();
    time.advance(5s);
    hid.disable();
    const auto secondStop = ContinuousClock::now();
    // One enable against two disables leaves a count of one, so the manager stays off, and the
    // time kept is that of the second disable, five seconds after the first.
    hid.enable();
    EXPECT_FALSE(hid.isEnabled());
    EXPECT_EQ(hid.disableCount(), 1);
    EXPECT_EQ(hid.lastStopTimestamp(), secondStop);
    hid.enable();
    EXPECT_TRUE(hid.isEnabled());
    EXPECT_EQ(hid.lastStopTimestamp(), std::nullopt);
    // The count must stop at zero. At -1 the next disable would merely bring it back to zero and
    // leave the manager on.
    hid.enable();
    EXPECT_EQ(hid.disableCount(), 0) << "an enable without a disable does nothing";
}

TEST_F(HIDEventManagerTest, TheHealthCheckEndsASilenceOfMoreThanThirtySeconds) {
    // Two disables show that the recovery resets the count to zero instead of taking one off it.
    hid.disable();
    hid.disable();
    time.advance(29s);
    hid.performHealthCheck();
    EXPECT_FALSE(hid.isEnabled());

    // 29 seconds were within the limit; 29 + 2 = 31 is beyond it, and that is the figure in the
    // log line.
    time.advance(2s);
    hid.performHealthCheck();
    EXPECT_TRUE(hid.isEnabled());
    EXPECT_EQ(hid.disableCount(), 0);
    EXPECT_EQ(hid.lastStopTimestamp(), std::nullopt);
    EXPECT_THAT(hidLines.sinceLastLook(),
                ElementsAre(HasSubstr("ERROR Event manager stuck in disabled state for 31.0 seconds with disableCount=2, "
                                      "forcing recovery")));
}

// The system refused the monitors when they were switched on; the health check installs them.
TEST_F(HIDEventManagerTest, TheHealthCheckRestartsRefusedMonitors) {
    CategoryLogLines monitorLines{"EventMonitor"};
    hid.disable();
    // The refusals are limited to four, so the monitors that enable asks for fail while those the
    // health check asks for afterwards go through.
    world.faults().arm({.call = "events.addMonitor", .kind = sim::FaultKind::errorCode, .times = 4});
    hid.enable();
    personDrags(a, b);
    EXPECT_FALSE(hid.isDraggingMenuBarItem.get()) << "the drag monitor was refused";

    // The manager counts as enabled here, so this is not the recovery from a long silence: the
    // check also has to notice monitors that are not running.
    hid.performHealthCheck();
    personDrags(a, b);
    EXPECT_TRUE(hid.isDraggingMenuBarItem.get());
    EXPECT_THAT(monitorLines.sinceLastLook(), Contains("INFO Successfully restarted universal event monitor"));
    personReleases(b);
}

TEST_F(HIDEventManagerTest, ACommandDragOfAnItemShowsEverySectionItsDropIsReadHalfASecondLaterAndTheShowEnds) {
    // Each section wants what its control item shows, as the menu-bar manager's set-up leaves them.
    for (const auto& section : managers->menuBarManager()->sections()) section->desiredState.set(section->controlItem().state.get());
    const auto statesBefore = controlItemStates();
    personDrags(a, b);
    EXPECT_TRUE(hid.isDraggingMenuBarItem.get());
    // Keeps the next check from passing on an empty list, for which all_of is true.
    EXPECT_THAT(controlItemStates(), Contains(ControlItem::HidingState::showSection));
    EXPECT_TRUE(std::ranges::all_of(controlItemStates(), [](auto state) { return state == ControlItem::HidingState::showSection; }));

    // The number of completed cache cycles tells whether the drop has been read; it must stand
    // still at first and then grow.
    const auto passesBefore = manager.cachePipeline().completedCacheCycles().get();
    personReleases(b);
    EXPECT_FALSE(hid.isDraggingMenuBarItem.get());
    // Both timestamps can be compared exactly because the simulated clock does not move until the
    // test advances it.
    EXPECT_EQ(manager.moves().lastUserMoveOperationTimestamp().get(), ContinuousClock::now());
    EXPECT_EQ(manager.moves().lastMoveOperationTimestamp().get(), ContinuousClock::now());
    // 400 ms is short of the half second, so no cycle may have completed. The next 2 s bring the
    // total to 2.4 s, past the delay and with time for the recache and the end of the show.
    advanceAwaitingItemService(time, loop, reader.itemService(), 400ms);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), passesBefore);
    advanceAwaitingItemService(time, loop, reader.itemService(), 2s);
    EXPECT_GT(manager.cachePipeline().completedCacheCycles().get(), passesBefore);
    EXPECT_EQ(controlItemStates(), statesBefore) << "once the drop is read, each section is as it was before the drag";
}

// A manager of its own beside the application's, which is silenced: what the drop leaves for later is the gone
// manager's, and nothing of it runs.
TEST_F(HIDEventManagerTest, AManagerGoneRightAfterADropLeavesItsRecacheUndone) {
    // With the application's own manager on, it would see the same drag and recache for itself,
    // and the count of cycles would rise whatever the other manager did.
    hid.disable();
    // An empty pointer: recognising a drag must work without a menu bar manager. It is declared
    // before `dropped` so that it outlives the manager it is handed to.
    const std::unique_ptr<MenuBarManager> noSections;
    auto dropped = std::make_unique<HIDEventManager>(HIDEventManager::Dependencies{
        .platform = platform, .settings = &managers->settings(), .items = manager, .menuBar = noSections});
    dropped->start();
    personDrags(a, b);
    // Without a recognised drag there would be no recache to leave undone, and the test would pass
    // for the wrong reason.
    ASSERT_TRUE(dropped->isDraggingMenuBarItem.get());
    personReleases(b);
    const auto passesBefore = manager.cachePipeline().completedCacheCycles().get();
    // Destroyed within the half second between the drop and its recache. The 2 s that follow would
    // be ample for a recache that was still pending.
    dropped.reset();
    advanceAwaitingItemService(time, loop, reader.itemService(), 2s);
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), passesBefore);
}

TEST_F(HIDEventManagerTest, OnlyACommandDragOverAnItemCounts) {
    // With the setting off a drag is still recognised, but it must leave the sections alone, so
    // the two effects can be checked apart.
    advanced.showAllSectionsOnUserDrag.set(false);
    const auto before = controlItemStates();
    personDrags(a, b, {});
    EXPECT_FALSE(hid.isDraggingMenuBarItem.get()) << "without Command";
    personReleases(b);

    personDrags(a, b);
    EXPECT_TRUE(hid.isDraggingMenuBarItem.get());
    EXPECT_EQ(controlItemStates(), before) << "the sections stay as they were";
    personReleases(b);
}

TEST_F(HIDEventManagerTest, TheWindowFramesKeepItemSizedWindowsOnly) {
    hid.updateWindowBounds(manager.itemCache.get());
    const auto bounds = hid.windowBounds();
    const auto holds = [&](WindowID window) {
        return std::ranges::any_of(bounds, [&](const auto& entry) { return entry.windowID == window; });
    };
    EXPECT_TRUE(holds(windowOf(a).number));
    EXPECT_FALSE(holds(dividerWindow(MenuBarSectionName::hidden))) << "the collapsed divider is far wider";
    // Width decides what is kept: up to 500 is allowed, which the collapsed divider exceeds.
    EXPECT_TRUE(std::ranges::all_of(bounds, [](const auto& entry) { return entry.bounds.width() <= 500; }));

    world.warpPointer({frameOf(a).midX(), frameOf(a).midY()});
    EXPECT_TRUE(hid.isMouseOverMenuBarItemWindow());
    // Same x as the item but far below the bar, so a check of the horizontal range alone would
    // fail here.
    world.warpPointer({frameOf(a).midX(), 400});
    EXPECT_FALSE(hid.isMouseOverMenuBarItemWindow());
}

TEST_F(MenuBarPointerTest, EmptySpaceIsTheBarOutsideTheNotchMenusItemsAndOwnIcon) {
    // x 756 is the middle of the notch, (661 + 851) / 2. The cases at y 0 make sure that the
    // topmost row belongs to the bar and to the notch as well.
    const PointerCase cases[] = {
        {"the empty stretch", kEmptyStretch, true},
        {"the bar's top edge", {600, 0}, true},
        {"below the bar", {600, 500}, false},
        {"the notch", {756, 10}, false},
        {"the notch's top row", {756, 0}, false},
        {"a menu", finderMenu(2), false},
        {"an item", {frameOf(a).midX(), frameOf(a).midY()}, false},
        {"the own icon", ownIcon(), false},
    };
    for (const PointerCase& c : cases) EXPECT_EQ(isEmptySpaceAt(c.pointer), c.expected) << c.where;

    world.warpPointer(ownIcon());
    EXPECT_TRUE(hid.isMouseInsideVisibleControlItem());
    world.warpPointer(kEmptyStretch);
    EXPECT_FALSE(hid.isMouseInsideVisibleControlItem());
}

TEST_F(MenuBarPointerTest, UndeterminedMenusFallBackToTheEstimate) {
    // The planted frame reaches to x 650 and so covers the pointer at x 600. While each menu's own
    // frame can be read, that wide frame is not consulted and the stretch counts as empty.
    plantMenuFrame(builtIn, makeRect(0, 0, 650, 37));
    EXPECT_TRUE(isEmptySpaceAt(kEmptyStretch)) << "the frames decide; no estimate";
    // One menu without a readable frame is enough to give up on the single frames. The estimate of
    // 650 then applies, and 600 lies inside it.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::menuBarItem(finder, 3), "AXFrame", std::nullopt);
    EXPECT_FALSE(isEmptySpaceAt(kEmptyStretch)) << "an unreadable frame: the estimate reaches the pointer";
}

TEST_F(MenuBarPointerTest, APointerOutsideTheBarAsksNothing) {
    // This first query has to come before the faults are armed, since it reads the bar's height,
    // which later queries reuse.
    EXPECT_TRUE(isEmptySpaceAt(kEmptyStretch)) << "the bar's height is read once";
    for (const char* call : {"accessibility.attributeValue", "windowServer.processMenuBarWindowList"}) {
        // The fault serves as a tripwire: a call of that name would use it up, so a fault still
        // armed after both queries proves that the call was not made. The notch is in the second
        // query because it too is settled before menus or items are looked up.
        world.faults().arm({.call = call});
        EXPECT_FALSE(isEmptySpaceAt({600, 500}));
        EXPECT_FALSE(isEmptySpaceAt({756, 10}));
        EXPECT_FALSE(world.faults().empty()) << call;
        // Removes the unused fault, so that the next round watches its own call alone.
        world.faults().clear();
    }
}

TEST_F(MenuBarPointerTest, OnlyAnotherApplicationsOwnInterfaceIsForeign) {
    // The windows are 100 wide and start 200 apart, from x 100 to x 900, so none covers another
    // and each pointer hits the window meant for it. The last ends at x 1000, which leaves (1200,
    // 700) over nothing.
    const Point document = windowOpenedBy(owner, 100);
    const Point hiddenRole = windowOpenedBy(owner, 300);
    // Takes the role away from this one window. An element whose role cannot be read counts as
    // foreign, not as part of the system.
    world.plantAccessibilityAttribute(sim::AccessibilityElement::window(owner, world.windows().windowAt(hiddenRole)->number),
                                      "AXRole", std::nullopt);
    const Point uiServer = windowOpenedBy(launch("com.apple.systemuiserver"), 500);
    const Point impostor = windowOpenedBy(launchNamed("com.example.impostor", "WindowServer"), 700);
    const Point own = windowOpenedBy(vellPid(), 900);
    const PointerCase cases[] = {
        {"another application's window", document, true},
        {"an element without a role", hiddenRole, true},
        {"a menu", finderMenu(2), false},
        {"the menu bar", kEmptyStretch, false},
        {"an item", {frameOf(a).midX(), frameOf(a).midY()}, false},
        {"the system's UI server", uiServer, false},
        {"a process the system names WindowServer", impostor, false},
        {"the application's own window", own, false},
        {"nothing", {1200, 700}, false},
    };
    for (const PointerCase& c : cases) EXPECT_EQ(isForeignAt(c.pointer), c.expected) << c.where;
}

TEST_F(MenuBarPointerTest, TheWindowServerIsKnownByItsProcessName) {
    const sim::Pid impostor = launchNamed("com.example.impostor", "WindowServer");
    EXPECT_TRUE(isWindowServerProcess(platform.workspace(), world.windowServerPid()));
    // The bundle identifier plays no part: a process of another identifier with this process name
    // is accepted too. The process number 0 below must give false and not an error.
    EXPECT_TRUE(isWindowServerProcess(platform.workspace(), impostor));
    EXPECT_FALSE(isWindowServerProcess(platform.workspace(), owner));
    EXPECT_FALSE(isWindowServerProcess(platform.workspace(), 0));
}

}  // namespace
}  // namespace vell::test
