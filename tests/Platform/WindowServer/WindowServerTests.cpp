/*
 * Checks what SimulatedWindowServer answers about displays, windows, Spaces, processes and
 * connection properties against `world`, the simulated machine's state. A test typically changes
 * the world directly and then asks through the window server, so both sides of the link take part.
 * Some calls return a code and fill an out parameter; others return a value or property list alone
 * and have to show failure through it. The last two tests arm faults in the world, each tied to a
 * call by name, to see how errors, odd values and sudden changes reach the caller.
 */
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Platform/WindowServer/WindowDescriptionKeys.h"
#include "Simulator/Protocol/Codec.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using nlohmann::json;
using sim::DisplayID;

// Every test starts with one application that has two status items. The members initialize in the
// order written, so the application is running before its items are added, and `right` is added
// before `left`.
class WindowServerTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedWindowServer windowServer{vell};
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID right = addItem(app, "right", 10);
    sim::StatusItemID left = addItem(app, "left", 20);

    WindowID windowNumberOf(sim::StatusItemID item) const { return windowOf(item).number; }

    // The count says how many entries were written, so cutting the buffer to it removes the unused
    // zeros. A small capacity shows what a caller with a short buffer gets.
    std::vector<WindowID> menuBarWindowList(std::size_t capacity = 64) {
        std::vector<WindowID> buffer(capacity);
        std::int32_t count = 0;
        EXPECT_EQ(windowServer.getProcessMenuBarWindowList(buffer, count), CGError::success);
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }

    // Finds the window by its role, since its number is not known beforehand. With several menu
    // bars it gives the frontmost, and with none it gives 0.
    WindowID menuBarWindow() const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            if (world.windows().find(number)->role == sim::WindowRole::menuBar) return number;
        }
        return 0;
    }

    // Arms a fault for the next `times` calls of that name. `target` names the display or process
    // to strike, where the kind needs one. The code 1004 reaches the caller as
    // CGError::cannotComplete, but only with kinds that report a failure.
    void arm(const std::string& call, sim::FaultKind kind, std::int64_t target = 0, int times = 1) {
        world.faults().arm({.call = call, .kind = kind, .errorCode = 1004, .target = target, .times = times});
    }
};

TEST_F(WindowServerTest, ListsTheActiveDisplaysMainFirstAndDescribesThem) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    std::uint32_t count = 0;
    // An empty buffer asks only for the number of displays.
    ASSERT_EQ(windowServer.getActiveDisplayList({}, &count), CGError::success);
    EXPECT_EQ(count, 2u);
    std::vector<DisplayID> displays(1);
    ASSERT_EQ(windowServer.getActiveDisplayList(displays, &count), CGError::success);
    EXPECT_THAT(displays, ElementsAre(builtIn)) << "a short buffer takes the first displays";
    // With a buffer, the count tells how many entries were filled and no longer how many displays
    // there are.
    EXPECT_EQ(count, 1u);

    EXPECT_EQ(windowServer.mainDisplayID(), builtIn);
    // The new display stands to the right of the built-in one, which is 1512 points wide.
    EXPECT_EQ(windowServer.displayBounds(external), makeRect(1512, 0, 1000, 800));
    // An unknown display is not reported as an error: the bounds come back empty and the
    // identifier absent.
    EXPECT_EQ(windowServer.displayBounds(99), Rect{});
    EXPECT_EQ(windowServer.displayUUID(external), world.display(external)->uuid);
    EXPECT_EQ(windowServer.displayUUID(99), std::nullopt);
    EXPECT_EQ(windowServer.copyActiveMenuBarDisplayIdentifier(), world.display(builtIn)->uuid);
    world.setActiveMenuBarDisplay(external);
    EXPECT_EQ(windowServer.copyActiveMenuBarDisplayIdentifier(), world.display(external)->uuid);
}

TEST_F(WindowServerTest, ListsMenuBarWindowsInTheWindowServersOrder) {
    EXPECT_THAT(menuBarWindowList(), ElementsAre(windowNumberOf(right), windowNumberOf(left), menuBarWindow()));
    EXPECT_THAT(menuBarWindowList(2), ElementsAre(windowNumberOf(right), windowNumberOf(left)))
        << "a short buffer holds only what fits, and the count says so";

    std::int32_t total = 0;
    ASSERT_EQ(windowServer.getWindowCount(total), CGError::success);
    // This total covers windows of every kind, not just those of the menu bar.
    EXPECT_EQ(total, static_cast<std::int32_t>(world.windows().count()));

    // At this length the right item takes up more than the whole display and pushes the left one
    // out of sight. The right item itself still counts as on screen.
    world.setLength(right, 10000);
    std::vector<WindowID> onScreen(64);
    std::int32_t shown = 0;
    ASSERT_EQ(windowServer.getOnScreenWindowList(onScreen, shown), CGError::success);
    onScreen.resize(static_cast<std::size_t>(shown));
    EXPECT_THAT(onScreen, ::testing::Contains(windowNumberOf(right)));
    EXPECT_THAT(onScreen, ::testing::Not(::testing::Contains(windowNumberOf(left))));
    std::int32_t onScreenCount = 0;
    ASSERT_EQ(windowServer.getOnScreenWindowCount(onScreenCount), CGError::success);
    // The count call and the list call must agree, because callers size their buffer by the first.
    EXPECT_EQ(onScreenCount, shown);
}

TEST_F(WindowServerTest, AnswersLevelsAndFramesOfSingleWindows) {
    WindowLevel level = 0;
    ASSERT_EQ(windowServer.getWindowLevel(windowNumberOf(right), level), CGError::success);
    EXPECT_EQ(level, windowLevelForKey(WindowLevelKey::status));
    ASSERT_EQ(windowServer.getWindowLevel(menuBarWindow(), level), CGError::success);
    EXPECT_EQ(level, windowLevelForKey(WindowLevelKey::mainMenu));

    Rect frame;
    ASSERT_EQ(windowServer.getScreenRectForWindow(windowNumberOf(right), frame), CGError::success);
    // The window is 30 wide for an item of length 10, and its right edge meets that of the display
    // at 1512. Its height of 37 is that of the menu bar.
    EXPECT_EQ(frame, makeRect(1512 - 30, 0, 30, 37));

    // A number that belongs to no window is an error here, unlike the lookups of unknown displays.
    EXPECT_EQ(windowServer.getWindowLevel(4242, level), CGError::illegalArgument);
    EXPECT_EQ(windowServer.getScreenRectForWindow(4242, frame), CGError::illegalArgument);
}

TEST_F(WindowServerTest, DescribesWindowsUnderTheWindowDescriptionKeys) {
    world.setLength(right, 10000);
    // Opened and closed at once, which gives a number that was valid but no longer names a window.
    const WindowID gone = world.openWindow(app, "Doomed", makeRect(0, 0, 10, 10));
    world.closeWindow(gone);
    const PropertyList descriptions =
        windowServer.windowListCreateDescriptionFromArray({menuBarWindow(), gone, windowNumberOf(left), windowNumberOf(right)});

    ASSERT_TRUE(descriptions.is_array());
    // The answer keeps the order asked for but closes the gap, so an index into the request does
    // not fit the result: the left item was third in the request and is descriptions[1] here.
    // Callers must match by kCGWindowNumber.
    ASSERT_EQ(descriptions.size(), 3u) << "a window that no longer exists has no description";
    const json& menuBar = descriptions[0];
    EXPECT_EQ(menuBar.at(kCGWindowNumber), menuBarWindow());
    EXPECT_EQ(menuBar.at(kCGWindowOwnerPID), world.windowServerPid());
    EXPECT_EQ(menuBar.at(kCGWindowOwnerName), "Window Server");
    EXPECT_EQ(menuBar.at(kCGWindowName), "Menubar");
    EXPECT_EQ(menuBar.at(kCGWindowLayer), 24);
    EXPECT_EQ(menuBar.at(kCGWindowIsOnscreen), true);
    EXPECT_EQ(menuBar.at(kCGWindowBounds), (json{{"X", 0.0}, {"Y", 0.0}, {"Width", 1512.0}, {"Height", 37.0}}));

    const json& pushedOff = descriptions[1];
    EXPECT_EQ(pushedOff.at(kCGWindowName), "left");
    EXPECT_EQ(pushedOff.at(kCGWindowOwnerName), "app");
    EXPECT_FALSE(pushedOff.contains(kCGWindowIsOnscreen)) << "the key is there only for windows on screen";

    const WindowID untitled = world.openWindow(app, std::nullopt, makeRect(0, 0, 10, 10));
    // A window without a title lacks the key altogether, so it has to be tested for before it is
    // read.
    EXPECT_FALSE(windowServer.windowListCreateDescriptionFromArray({untitled})[0].contains(kCGWindowName));
}

TEST_F(WindowServerTest, AnswersSpacesPerDisplayAndPerWindow) {
    const sim::SpaceID first = world.display(builtIn)->currentSpace;
    const sim::SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    const sim::SpaceID fullScreen = world.addSpace(builtIn, sim::SpaceKind::fullScreen);
    world.switchSpace(builtIn, second);

    EXPECT_EQ(windowServer.getActiveSpace(), second);
    const std::string uuid = *windowServer.displayUUID(builtIn);
    EXPECT_EQ(windowServer.managedDisplayGetCurrentSpace(uuid), second);
    // An identifier that matches no display gives 0 instead of an error.
    EXPECT_EQ(windowServer.managedDisplayGetCurrentSpace("not a display"), 0u);
    // A status item's window is on both ordinary Spaces, whichever is current, but not on the
    // full-screen one.
    EXPECT_EQ(windowServer.copySpacesForWindows(7, {windowNumberOf(right)}), (json{first, second}));

    const PropertyList managed = windowServer.copyManagedDisplaySpaces();
    // There is one entry for each display, and its Spaces are listed in the order they were added.
    ASSERT_EQ(managed.size(), 1u);
    EXPECT_EQ(managed[0].at("Display Identifier"), uuid);
    EXPECT_EQ(managed[0].at("Current Space").at("id64"), second);
    const json& spaces = managed[0].at("Spaces");
    ASSERT_EQ(spaces.size(), 3u);
    EXPECT_EQ(spaces[0].at("uuid"), "");
    EXPECT_EQ(spaces[2].at("id64"), fullScreen);
    // The Space added as fullScreen is told apart by type 4.
    EXPECT_EQ(spaces[2].at("type"), 4);
}

TEST_F(WindowServerTest, TellsWhetherAProcessIsThereAndAnswering) {
    ProcessSerialNumber process;
    // Success is a plain 0 here, not a CGError.
    EXPECT_EQ(windowServer.getProcessForPID(app, process), 0);
    EXPECT_EQ(process.pid, app);
    EXPECT_FALSE(windowServer.eventIsAppUnresponsive(process));
    world.setUnresponsive(app, true);
    EXPECT_TRUE(windowServer.eventIsAppUnresponsive(process));

    world.quit(app);
    // The pid has to be looked up again to notice that the process has quit.
    EXPECT_EQ(windowServer.getProcessForPID(app, process), kProcessNotFound);
}

TEST_F(WindowServerTest, KeepsConnectionPropertiesForTheConnection) {
    EXPECT_EQ(windowServer.setConnectionProperty("SetsCursorInBackground", true), CGError::success);
    // Reads the property by a raw call over the link, which shows that the value arrived on the
    // other side and is not just remembered by windowServer.
    EXPECT_EQ(vell.call("windowServer.connectionProperty", {{"key", "SetsCursorInBackground"}}).result, true);
}

TEST_F(WindowServerTest, InjectedErrorsAndMissingOrMistypedValuesShowThroughTheCalls) {
    arm("windowServer.windowLevel", sim::FaultKind::errorCode);
    WindowLevel level = 0;
    EXPECT_EQ(windowServer.getWindowLevel(windowNumberOf(right), level), CGError::cannotComplete);
    EXPECT_EQ(windowServer.getWindowLevel(windowNumberOf(right), level), CGError::success) << "a fault is used up";

    // Built by hand because arm() fixes the code at 1004. The code must come through unchanged, so
    // it is compared as a number.
    sim::Fault unnamed;
    unnamed.call = "windowServer.windowCount";
    unnamed.errorCode = 1005;
    world.faults().arm(unnamed);
    std::int32_t count = 0;
    EXPECT_EQ(static_cast<std::int32_t>(windowServer.getWindowCount(count)), 1005);

    arm("windowServer.onScreenWindowCount", sim::FaultKind::wrongType);
    // A count that arrives as another type becomes typeCheck; the caller never sees the odd value.
    EXPECT_EQ(windowServer.getOnScreenWindowCount(count), CGError::typeCheck);

    arm("windowServer.copySpacesForWindows", sim::FaultKind::missingValue);
    // This call has no code to return, so a missing value shows as null.
    EXPECT_TRUE(windowServer.copySpacesForWindows(7, {windowNumberOf(right)}).is_null());

    // Property lists are passed on without a check of their contents, so a caller must test the
    // type of each element before using it as a dictionary.
    arm("windowServer.copyManagedDisplaySpaces", sim::FaultKind::wrongType);
    const PropertyList mistyped = windowServer.copyManagedDisplaySpaces();
    ASSERT_TRUE(mistyped.is_array());
    EXPECT_TRUE(mistyped[0].is_string()) << "a list of texts where dictionaries belong";

    arm("windowServer.displayUUID", sim::FaultKind::missingValue);
    // Looks the same to the caller as a display that does not exist.
    EXPECT_EQ(windowServer.displayUUID(builtIn), std::nullopt);

    // Armed for two calls, so the third one succeeds again.
    arm("windowServer.processMenuBarWindowList", sim::FaultKind::errorCode, 0, 2);
    std::vector<WindowID> buffer(8);
    EXPECT_EQ(windowServer.getProcessMenuBarWindowList(buffer, count), CGError::cannotComplete);
    EXPECT_EQ(windowServer.getProcessMenuBarWindowList(buffer, count), CGError::cannotComplete);
    EXPECT_EQ(windowServer.getProcessMenuBarWindowList(buffer, count), CGError::success);
}

TEST_F(WindowServerTest, InjectedChangesHappenBetweenTwoCalls) {
    // A window vanishes right after the list that named it.
    const WindowID rightWindow = windowNumberOf(right);
    // The fault strikes once the answer has been made, so the list still names the window.
    arm("windowServer.processMenuBarWindowList", sim::FaultKind::vanishWindow);
    const auto listed = menuBarWindowList();
    ASSERT_EQ(listed.front(), rightWindow);
    const PropertyList descriptions = windowServer.windowListCreateDescriptionFromArray(listed);
    // Exactly one description is missing. The status item has gone along with its window.
    EXPECT_EQ(descriptions.size(), listed.size() - 1);
    EXPECT_EQ(world.statusItem(right), nullptr);

    // A display is unplugged between counting the displays and listing them.
    const DisplayID external = world.attachDisplay(plainDisplay());
    // The first call to this name uses the fault up: it still counts two displays, and the
    // external one is gone before the second call.
    arm("windowServer.activeDisplays", sim::FaultKind::unplugDisplay, external);
    std::uint32_t count = 0;
    ASSERT_EQ(windowServer.getActiveDisplayList({}, &count), CGError::success);
    EXPECT_EQ(count, 2u);
    std::vector<DisplayID> displays(count);
    // The count may be null, but then only the untouched zero in the buffer tells the caller that
    // fewer displays were listed.
    ASSERT_EQ(windowServer.getActiveDisplayList(displays, nullptr), CGError::success);
    EXPECT_THAT(displays, ElementsAre(builtIn, 0u)) << "the buffer keeps its zero where the display was";

    // An application stops answering in the middle of a move.
    arm("windowServer.screenRectForWindow", sim::FaultKind::stopAnswering, app);
    Rect frame;
    // The call that sets off the fault still succeeds; the application is unresponsive only
    // afterwards.
    EXPECT_EQ(windowServer.getScreenRectForWindow(windowNumberOf(left), frame), CGError::success);
    ProcessSerialNumber process{app};
    EXPECT_TRUE(windowServer.eventIsAppUnresponsive(process));

    // A call acts and still reports failure.
    arm("windowServer.setConnectionProperty", sim::FaultKind::actThenFail);
    EXPECT_EQ(windowServer.setConnectionProperty("SetsCursorInBackground", true), CGError::cannotComplete);
    // The value was stored although the call reported cannotComplete, so an error is no proof that
    // nothing changed.
    EXPECT_EQ(vell.call("windowServer.connectionProperty", {{"key", "SetsCursorInBackground"}}).result, true);
}

}  // namespace
}  // namespace vell
