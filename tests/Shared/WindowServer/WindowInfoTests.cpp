/*
 * Checks how window records are made from window server descriptions and how they are then
 * searched for a display's menu bar or wallpaper window. The first tests feed hand-made
 * dictionaries and values to the record type. The later ones use the simulated world, asking for
 * records through the bridging and comparing them with records built directly from the world. The
 * log of the record code is read under its own category, apart from the bridging's lines.
 */
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "Platform/WindowServer/WindowDescriptionKeys.h"
#include "Shared/WindowServer/WindowInfo.h"
#include "tests/Shared/WindowServer/WindowServerFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

// A complete, valid description that the cases below copy and change in one place. The nested
// braces become dictionaries because each inner pair starts with a text key.
json description() {
    return {{kCGWindowNumber, 120},
            {kCGWindowOwnerPID, 80001},
            {kCGWindowBounds, {{kRectX, 10.5}, {kRectY, 0}, {kRectWidth, 30}, {kRectHeight, 37}}},
            {kCGWindowLayer, 25},
            {kCGWindowName, "Item-1"},
            {kCGWindowOwnerName, "Example"},
            {kCGWindowIsOnscreen, true}};
}

// Takes the dictionary by value, so the caller's copy stays whole.
json without(json value, std::string_view key) {
    value.erase(key);
    return value;
}

// Replaces the entry if the key is there and adds it if not.
json with(json value, std::string_view key, json entry) {
    value[key] = std::move(entry);
    return value;
}

TEST(WindowInfoDescriptionTest, ARecordFromEachUsableDescription) {
    const WindowInfo full{120, 80001, makeRect(10.5, 0, 30, 37), 25, "Item-1", "Example", true};
    EXPECT_EQ(WindowInfo::fromDescription(description()), full);

    // Number, owner, bounds and layer are required: if one is missing, mistyped or out of range
    // there is no record. The names and the on-screen flag are optional, and a missing or mistyped
    // one becomes an absent name or false. This is more lenient than the coded form, where a title
    // that is not text fails the whole record.
    const struct {
        const char* change;
        json description;
        std::optional<WindowInfo> record;
    } cases[] = {
        {"no name", without(description(), kCGWindowName), [&] { auto r = full; r.title.reset(); return r; }()},
        {"name not text", with(description(), kCGWindowName, 3), [&] { auto r = full; r.title.reset(); return r; }()},
        {"no owner name", without(description(), kCGWindowOwnerName), [&] { auto r = full; r.ownerName.reset(); return r; }()},
        {"no on-screen key", without(description(), kCGWindowIsOnscreen), [&] { auto r = full; r.isOnScreen = false; return r; }()},
        {"on-screen not a flag", with(description(), kCGWindowIsOnscreen, "yes"), [&] { auto r = full; r.isOnScreen = false; return r; }()},
        {"negative layer", with(description(), kCGWindowLayer, -2147483627), [&] { auto r = full; r.layer = -2147483627; return r; }()},
        {"no layer", without(description(), kCGWindowLayer), std::nullopt},
        {"layer not an integer", with(description(), kCGWindowLayer, 25.5), std::nullopt},
        {"no number", without(description(), kCGWindowNumber), std::nullopt},
        {"number negative", with(description(), kCGWindowNumber, -1), std::nullopt},
        {"number beyond 32 bits", with(description(), kCGWindowNumber, 4294967296), std::nullopt},
        {"number as text", with(description(), kCGWindowNumber, "120"), std::nullopt},
        {"no owner", without(description(), kCGWindowOwnerPID), std::nullopt},
        {"owner beyond 32 bits", with(description(), kCGWindowOwnerPID, 2147483648), std::nullopt},
        {"no bounds", without(description(), kCGWindowBounds), std::nullopt},
        {"bounds without a height", with(description(), kCGWindowBounds, {{kRectX, 0}, {kRectY, 0}, {kRectWidth, 1}}), std::nullopt},
        {"bounds as a list", with(description(), kCGWindowBounds, {0, 0, 1, 1}), std::nullopt},
        {"not a dictionary", json::array({1, 2}), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(WindowInfo::fromDescription(testCase.description), testCase.record) << testCase.change;
    }
}

TEST(WindowInfoLevelTest, MenuBarLevels) {
    // The last layer is 4294967296 + 24. Cut down to 32 bits it would read as 24, the main menu
    // level, so the layer has to be checked before it is narrowed. The window server owns level 0
    // in one case and still counts, while the same level with another owner or with none does not.
    const struct {
        std::int64_t layer;
        std::optional<std::string> ownerName;
        bool isMenuBarLevel;
    } cases[] = {
        {24, "Example", true},         // main menu, any owner
        {25, "Example", true},         // status
        {101, "Example", true},        // pop-up menu
        {100, "Example", true},        // one below the pop-up menu
        {0, "Window Server", true},    // any level of the window server's own
        {0, "Example", false},
        {0, std::nullopt, false},
        {102, "Example", false},
        {std::int64_t{1} << 32 | 24, "Example", false},  // no 32-bit level at all
    };
    for (const auto& testCase : cases) {
        WindowInfo window;
        window.layer = testCase.layer;
        window.ownerName = testCase.ownerName;
        EXPECT_EQ(window.isMenuBarLevel(), testCase.isMenuBarLevel) << testCase.layer;
    }
}

TEST(WindowInfoValueTest, EqualRecordsHashAlikeAndEveryFieldCounts) {
    const WindowInfo window{120, 80001, makeRect(1, 2, 3, 4), 25, "Item-1", "Example", true};
    EXPECT_EQ(std::hash<WindowInfo>{}(window), std::hash<WindowInfo>{}(WindowInfo(window)));
    // One copy for each of the seven fields, each changed in that field alone, so a field left out
    // of the comparison would make its copy equal to the original.
    std::vector<WindowInfo> others(7, window);
    others[0].windowID = 121;
    others[1].ownerPID = 80002;
    others[2].bounds.size.height = 5;
    others[3].layer = 24;
    others[4].title.reset();
    others[5].ownerName = "Other";
    others[6].isOnScreen = false;
    for (const WindowInfo& other : others) EXPECT_NE(window, other);
}

class WindowInfoTest : public WindowServerFixture {
protected:
    // Builds the expected record from the world without going through the bridging, so the two
    // paths check each other. The window must still exist, since the result of find is
    // dereferenced unchecked. An owner that is no longer running gives an absent name.
    WindowInfo recordOf(WindowID window) const {
        const sim::Window& w = *world.windows().find(window);
        const sim::Process* owner = world.process(w.owner);
        return {w.number, w.owner, w.bounds, w.level, w.title, owner ? std::optional(owner->name) : std::nullopt, w.onScreen};
    }
    std::vector<std::string> loggedRecords() { return logged("WindowInfo"); }

    // Initialised from the fixture's capture, which as part of the base class is ready before this
    // member.
    DiagLog recordLog = diagnostics.logger("WindowInfo");
};

TEST_F(WindowInfoTest, RecordsForTheWindowsThatStillExistInTheWindowServersOrder) {
    // Opening and closing a window gives a number that was once valid but no longer has a window
    // behind it.
    const WindowID closed = world.openWindow(app, "Closed", makeRect(100, 100, 50, 50));
    world.closeWindow(closed);
    const std::vector<WindowID> asked{windowNumberOf(left), closed, windowNumberOf(right)};

    // The closed window is skipped without leaving a gap or failing the others, and the remaining
    // two keep the order they were asked for.
    EXPECT_THAT(WindowInfo::createWindows(bridging, asked, recordLog),
                ElementsAre(recordOf(windowNumberOf(left)), recordOf(windowNumberOf(right))));
    // One request covers all three numbers.
    EXPECT_THAT(calls(), ElementsAre("windowDescriptions"));
    // Three numbers give two descriptions, and both of those become records.
    EXPECT_THAT(loggedRecords(),
                ElementsAre("[DEBUG] createWindows: 3 IDs -> 2 descriptions -> 2 WindowInfo objects (some may have failed init)"));

    // One number and one record: the counts agree, so no line is written.
    EXPECT_THAT(WindowInfo::createWindows(bridging, std::vector{windowNumberOf(right)}, recordLog),
                ElementsAre(recordOf(windowNumberOf(right))));
    EXPECT_THAT(loggedRecords(), IsEmpty()) << "nothing to tell when every window has its record";
}

TEST_F(WindowInfoTest, AnUntitledWindowHasNoTitle) {
    const WindowID untitled = world.openWindow(app, std::nullopt, makeRect(100, 100, 50, 50));
    const auto record = WindowInfo::fromWindowID(bridging, untitled, recordLog);
    // Ends the test here if there is no record, because the lines below dereference it.
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, std::nullopt);
    EXPECT_EQ(record->ownerName, "app");
}

TEST_F(WindowInfoTest, NoWindowsAskedForGiveNoneAndAWarning) {
    // An empty list has no array form, so the request stops before the window server is called and
    // the warning names that step.
    EXPECT_THAT(WindowInfo::createWindows(bridging, {}, recordLog), IsEmpty());
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_THAT(loggedRecords(), ElementsAre("[WARNING] createWindows: createCGWindowArray returned nil for 0 window IDs"));
}

TEST_F(WindowInfoTest, DescriptionsThatCannotBeReadGiveNoneAndAWarning) {
    const std::vector<WindowID> asked{windowNumberOf(right), windowNumberOf(left)};
    // An error code, a missing reply and a reply of the wrong type all end the same way for the
    // record code: no records and one warning with the number of windows asked for. Any detail
    // about the cause is not in this category.
    for (const auto fault : {sim::FaultKind::errorCode, sim::FaultKind::missingValue, sim::FaultKind::wrongType}) {
        arm("windowDescriptions", fault);
        EXPECT_THAT(WindowInfo::createWindows(bridging, asked, recordLog), IsEmpty());
        EXPECT_THAT(loggedRecords(),
                    ElementsAre("[WARNING] createWindows: CGWindowListCreateDescriptionFromArray returned nil for 2 window IDs"));
    }
}

TEST_F(WindowInfoTest, OneWindowByItsNumber) {
    EXPECT_EQ(WindowInfo::fromWindowID(bridging, windowNumberOf(right), recordLog), recordOf(windowNumberOf(right)));
    // The number is taken while the item still exists, because it is needed after the item has
    // been removed.
    const WindowID gone = windowNumberOf(left);
    world.removeStatusItem(left);
    EXPECT_EQ(WindowInfo::fromWindowID(bridging, gone, recordLog), std::nullopt);
}

TEST_F(WindowInfoTest, EachDisplayFindsItsOwnMenuBarWindow) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    // No options are given, so the menu bars of both displays are in the list and each search has
    // a wrong candidate to pass over.
    const auto windows = WindowInfo::createWindows(bridging, bridging.getMenuBarWindowList(MenuBarWindowListOption{}), recordLog);
    EXPECT_EQ(WindowInfo::menuBarWindow(windowServer, windows, builtIn), recordOf(menuBarWindowOf(builtIn)));
    EXPECT_EQ(WindowInfo::menuBarWindow(windowServer, windows, external), recordOf(menuBarWindowOf(external)));
    // With no records to search, the answer is absent even though the display does have a menu
    // bar.
    EXPECT_EQ(WindowInfo::menuBarWindow(windowServer, {}, builtIn), std::nullopt);

    auto lookalike = recordOf(menuBarWindowOf(builtIn));
    // Each entry breaks one condition of a menu bar window that would otherwise match: its owner,
    // its visibility, its level, its title or its place within the display. Every one must be
    // enough to reject it.
    const std::vector<std::function<void(WindowInfo&)>> spoilers = {
        [](WindowInfo& w) { w.ownerName = "Example"; },
        [](WindowInfo& w) { w.isOnScreen = false; },
        [](WindowInfo& w) { w.layer = 25; },
        [](WindowInfo& w) { w.title = "Menubar 2"; },
        [](WindowInfo& w) { w.bounds.origin.x = 1; },  // reaches past the display's right edge
    };
    for (const auto& spoil : spoilers) {
        // A fresh copy for each round keeps the changes from adding up, so a rejection can be put
        // down to a single field.
        WindowInfo spoiled = lookalike;
        spoil(spoiled);
        EXPECT_EQ(WindowInfo::menuBarWindow(windowServer, std::vector{spoiled}, builtIn), std::nullopt);
    }
}

TEST_F(WindowInfoTest, EachDisplayFindsItsOwnWallpaperWindowOfTheDock) {
    SimulatedWorkspace workspace{vell};
    const DisplayID external = world.attachDisplay(plainDisplay());
    // Looks like a wallpaper window in its title prefix and covers the whole built-in display, but
    // belongs to an ordinary app.
    const WindowID impostor = world.openWindow(app, "Wallpaper-fake", makeRect(0, 0, 1512, 982));
    const std::vector<WindowID> everyWindow = world.windows().frontToBack();
    EXPECT_EQ(WindowInfo::wallpaperWindow(windowServer, workspace, WindowInfo::createWindows(bridging, everyWindow, recordLog), builtIn),
              std::nullopt)
        << "without the Dock there is no wallpaper window, whatever a window is called";

    // The two displays get their wallpaper windows once the Dock runs, so it has to be launched
    // before the records are read.
    launch("com.apple.dock");
    // Reads the windows again, because the earlier list was taken before the Dock had any. The
    // impostor is still open and is therefore among these records too.
    const auto windows = WindowInfo::createWindows(bridging, world.windows().frontToBack(), recordLog);
    const auto builtInWallpaper = WindowInfo::wallpaperWindow(windowServer, workspace, windows, builtIn);
    const auto externalWallpaper = WindowInfo::wallpaperWindow(windowServer, workspace, windows, external);
    // Both results are dereferenced below, so the test stops here if either is absent.
    ASSERT_TRUE(builtInWallpaper && externalWallpaper);
    // The title ends in the display's own UUID, which is what tells the two wallpaper windows
    // apart.
    EXPECT_EQ(builtInWallpaper->title, "Wallpaper-" + world.display(builtIn)->uuid);
    EXPECT_EQ(externalWallpaper->title, "Wallpaper-" + world.display(external)->uuid);
    EXPECT_NE(builtInWallpaper->windowID, impostor);
}

}  // namespace
}  // namespace vell::test
