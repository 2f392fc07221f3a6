/*
 * Checks how displays, Spaces and applications shape the simulated world: where a display and its
 * menu bar lie, which windows show, and what observers are told. The fixture records the name of
 * each notification from the start of a test, and the tests attach displays, switch or detach
 * them, then read the world back. Tests that compare notifications first clear the record, so that
 * what the setup caused does not count.
 */
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;

class WorldDisplayTest : public WorldTest {
protected:
    // Declared before the observer, because the callback writes here and the vector has to exist
    // before the first notification can arrive.
    std::vector<std::string> notes;
    World::ObserverId observer = world.observe([this](const WorldNotification& note) { notes.push_back(note.name); });

    // Returns the frontmost match, or null when the display has no window of that role. The result
    // points at the world's own window, so tests look it up again after a change.
    const Window* windowOfRole(WindowRole role, DisplayID display) const {
        for (const WindowNumber number : world.windows().frontToBack()) {
            const Window* window = world.windows().find(number);
            if (window->role == role && window->display == display) return window;
        }
        return nullptr;
    }
};

TEST_F(WorldDisplayTest, ANotchedMacBookDisplayHasTheNotchAndItsSideAreas) {
    // A copy, so the values compared below stay those of the first display even after the second
    // is attached.
    const Display display = *world.display(world.attachDisplay(macBookDisplay()));

    EXPECT_EQ(display.frame, makeRect(0, 0, 1512, 982));
    EXPECT_DOUBLE_EQ(display.menuBarHeight, 37);
    // The notch is centred: (1512 - 190) / 2 = 661. It ends at 661 + 190 = 851, which leaves 1512
    // - 851 = 661 points on the right, and that is where the status area begins.
    EXPECT_EQ(display.notchFrame(), makeRect(661, 0, 190, 32));
    EXPECT_EQ(display.auxiliaryTopLeftArea(), makeRect(0, 0, 661, 32));
    EXPECT_EQ(display.auxiliaryTopRightArea(), makeRect(851, 0, 661, 32));
    EXPECT_DOUBLE_EQ(display.statusAreaMinX(), 851);

    const Display plain = *world.display(world.attachDisplay(plainDisplay()));
    EXPECT_FALSE(plain.notchFrame());
    EXPECT_FALSE(plain.auxiliaryTopLeftArea());
    EXPECT_DOUBLE_EQ(plain.menuBarHeight, 24);
    // Without a notch the status area may use the whole bar, so it begins at the display's own
    // left edge: 1512 in global coordinates, as the display stands right of the first.
    EXPECT_DOUBLE_EQ(plain.statusAreaMinX(), 1512);
    EXPECT_EQ(plain.frame.origin, (Point{1512, 0})) << "a new display goes right of the others";
    EXPECT_NE(plain.uuid, display.uuid);
}

TEST_F(WorldDisplayTest, EveryDisplayHasAMenuBarWindowAndTheDockDrawsItsWallpaper) {
    const DisplayID first = world.attachDisplay(macBookDisplay());
    // Launched between the two displays on purpose: the first has to get its wallpaper when the
    // Dock starts, the second when it is attached to a world where the Dock already runs.
    const Pid dock = launch("com.apple.dock");
    const DisplayID second = world.attachDisplay(plainDisplay());

    for (const DisplayID id : {first, second}) {
        SCOPED_TRACE(id);
        const Display& display = *world.display(id);
        const Window* menuBar = windowOfRole(WindowRole::menuBar, id);
        ASSERT_NE(menuBar, nullptr);
        EXPECT_EQ(menuBar->owner, world.windowServerPid());
        EXPECT_EQ(world.process(menuBar->owner)->name, "Window Server");
        EXPECT_EQ(menuBar->title, "Menubar");
        EXPECT_EQ(menuBar->level, 24);
        EXPECT_EQ(menuBar->bounds, display.menuBarFrame());
        const Window* wallpaper = windowOfRole(WindowRole::wallpaper, id);
        ASSERT_NE(wallpaper, nullptr);
        EXPECT_EQ(wallpaper->owner, dock);
        EXPECT_TRUE(wallpaper->title->starts_with("Wallpaper"));
        EXPECT_EQ(wallpaper->bounds, display.frame);
    }
}

TEST_F(WorldDisplayTest, DetachingTheMainDisplayMovesTheOriginAndTheMenuBar) {
    const DisplayID builtIn = world.attachDisplay(macBookDisplay());
    const DisplayID external = world.attachDisplay(plainDisplay());
    const Pid app = launch("com.example.app");
    const auto item = addItem(app, "item", 10);
    ASSERT_EQ(world.mainDisplay(), builtIn);
    ASSERT_EQ(windowOf(item).display, builtIn);
    notes.clear();

    // The external display stood at x = 1512 and becomes the main one, so its origin moves to 0.
    // The item goes along and, with nothing to its right, ends at the display's width of 1000.
    world.detachDisplay(builtIn);

    EXPECT_EQ(world.display(builtIn), nullptr);
    EXPECT_EQ(world.mainDisplay(), external);
    EXPECT_EQ(world.display(external)->frame.origin, (Point{0, 0}));
    EXPECT_EQ(world.activeMenuBarDisplay(), external);
    EXPECT_EQ(windowOf(item).display, external);
    EXPECT_DOUBLE_EQ(frameOf(item).maxX(), 1000);
    EXPECT_EQ(windowOfRole(WindowRole::menuBar, builtIn), nullptr);
    EXPECT_EQ(windowOfRole(WindowRole::menuBar, external)->bounds, makeRect(0, 0, 1000, 24));
    EXPECT_THAT(notes, ::testing::Contains("screenParametersDidChange"));
    EXPECT_THAT(notes, ::testing::Contains("activeSpaceDidChange"));
}

TEST_F(WorldDisplayTest, ItemsFollowTheActiveMenuBarToAnotherDisplay) {
    world.attachDisplay(macBookDisplay());
    const DisplayID external = world.attachDisplay(plainDisplay());
    const auto item = addItem(launch("com.example.app"), "item", 10);

    world.setActiveMenuBarDisplay(external);

    EXPECT_EQ(windowOf(item).display, external);
    // The external display begins at 1512 and is 1000 points wide, so the item's right edge is at
    // 2512 in global coordinates.
    EXPECT_DOUBLE_EQ(frameOf(item).maxX(), 1512 + 1000);
    EXPECT_EQ(world.activeSpace(), world.display(external)->currentSpace);
}

TEST_F(WorldDisplayTest, SpacesDecideWhichWindowsShow) {
    const DisplayID id = world.attachDisplay(macBookDisplay());
    const SpaceID desktop = world.display(id)->currentSpace;
    const SpaceID second = world.addSpace(id, SpaceKind::ordinary);
    const SpaceID fullScreen = world.addSpace(id, SpaceKind::fullScreen);
    const Pid app = launch("com.example.app");
    const WindowNumber document = world.openWindow(app, "Document", makeRect(100, 100, 400, 300));
    const auto item = addItem(app, "item", 10);
    EXPECT_EQ(world.display(id)->space(desktop)->uuid, "") << "the first Space has no UUID";
    EXPECT_FALSE(world.display(id)->space(second)->uuid.empty());

    EXPECT_THAT(world.spacesOfWindow(document), ElementsAre(desktop));
    // An item belongs to the ordinary Spaces of its display but not to the full-screen one; a
    // document belongs to the Space that was current when it opened.
    EXPECT_THAT(world.spacesOfWindow(windowOf(item).number), ElementsAre(desktop, second));

    notes.clear();
    world.switchSpace(id, second);
    EXPECT_EQ(world.activeSpace(), second);
    EXPECT_FALSE(world.windows().find(document)->onScreen);
    EXPECT_TRUE(windowOf(item).onScreen);
    EXPECT_THAT(notes, ElementsAre("windowListDidChange", "activeSpaceDidChange")) << "the document went off screen";

    // A full-screen Space hides the menu bar and its items.
    world.switchSpace(id, fullScreen);
    EXPECT_FALSE(windowOf(item).onScreen);
    EXPECT_FALSE(windowOfRole(WindowRole::menuBar, id)->onScreen);
    // Going back brings both windows on screen again: leaving a Space hides its windows without
    // closing them or changing where they belong.
    world.switchSpace(id, desktop);
    EXPECT_TRUE(world.windows().find(document)->onScreen);
    EXPECT_TRUE(windowOf(item).onScreen);
}

TEST_F(WorldDisplayTest, ApplicationsAnnounceLaunchActivationAndTermination) {
    world.attachDisplay(plainDisplay());
    notes.clear();
    const Pid first = launch("com.example.first");
    const Pid second = launch("com.example.second");
    world.activate(first);
    world.activate(second);
    world.quit(first);

    // Launching activates nobody. The first activation has no predecessor to deactivate, the
    // second deactivates `first` before it announces `second`, and quitting `first`, by then
    // inactive, adds just its termination.
    EXPECT_THAT(notes, ElementsAre("didLaunchApplication", "didLaunchApplication", "didActivateApplication",
                                   "didDeactivateApplication", "didActivateApplication", "didTerminateApplication"));
    EXPECT_EQ(world.frontmost(), second);
    EXPECT_EQ(world.processes().back().pid, second);
    // The description carries the pid of the application that is still running, and launch has to
    // throw for it.
    EXPECT_THROW(world.launch(ApplicationDescription{.bundleIdentifier = "x", .name = "x", .bundlePath = "", .activationPolicy = ActivationPolicy::regular, .pid = second, .external = true}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace vell::sim::test
