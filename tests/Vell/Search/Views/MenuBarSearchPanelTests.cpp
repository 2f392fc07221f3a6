/*
 * Runs the whole search panel against a simulated Mac with two displays: opening, placement, keys,
 * renames and the events that close it. Input goes in through the simulated world or straight into
 * the panel, and results are read from the panel's model, the window server's windows, the
 * standard defaults, the log and the host's record of requests. Much of the panel's work is put
 * off to a later turn of the loop, so the helpers settle after each action; tests that leave the
 * settling out do so to catch the panel between two steps. Closing stores the position, which
 * matters wherever a test prepares defaults for the next show.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Search/SearchPanelTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

constexpr std::uint32_t kEscapeKey = 53;
constexpr std::uint32_t kRenameKey = 14;
constexpr std::uint32_t kSettingsKey = 43;
// Tells the panel apart from other windows of the same process in listedPanel().
constexpr WindowLevel kSearchPanelLevel = 3;

// The MacBook and a wide display right of it, bound to the process with the window layer showing the panel on
// the window server, another application in front, the standard defaults fresh.
class MenuBarSearchPanelTest : public SearchPanelFixture {
protected:
    // The other application is activated before the panel is set up, so every test starts with
    // something in front that the panel must leave there. The last settling lets work begun by the
    // setup finish before the test body.
    MenuBarSearchPanelTest() {
        sim::DisplayDescription wideDescription = plainDisplay(2560);
        wideDescription.size.height = 1440;
        wide = world.attachDisplay(wideDescription);
        front = launch("com.example.front");
        world.activate(front);
        panel.setUp(host);
        settleWindows();
    }
    void showOn(sim::DisplayID display) {
        panel.show(screenOf(display));
        settleWindows();
    }
    void press(std::uint32_t key, EventFlags modifiers = {}) {
        world.typeKey(key, modifiers);
        settleWindows();
    }
    // Searches the window server's list and not the panel's own state, so a null result means that
    // no such window is on screen.
    const sim::Window* listedPanel() const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->level == kSearchPanelLevel && window->onScreen) return window;
        }
        return nullptr;
    }
    // The display's UUID in upper case after the prefix.
    std::string frameKey(sim::DisplayID display) const {
        std::string uuid = world.display(display)->uuid;
        // std::toupper needs a value in the range of unsigned char, hence the parameter's type; a
        // negative char would be undefined behaviour.
        std::ranges::transform(uuid, uuid.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return "MenuBarSearchPanelFrame_" + uuid;
    }
    // AppKit measures upwards from the primary display's lower-left corner, the window server
    // downwards from its upper-left one. Conversions therefore need the primary display's height
    // even for points on the wide display.
    double primaryHeight() { return screenOf(builtIn).frame.height(); }
    // The brightness, 0 to 255, of the panel's picture on the window server at a point of the panel.
    int panelBrightnessAt(Point point) const {
        const sim::Window* window = listedPanel();
        if (!window || !window->image) return -1;
        const sim::ItemImage& image = *window->image;
        // The point is scaled to pixels, then row times width plus column gives the pixel, at four
        // bytes each. In a picture 1200 pixels wide at scale 2, the point (300, 300) is row 600,
        // column 600, so its bytes start at (600 * 1200 + 600) * 4 = 2882400.
        const auto pixel = static_cast<std::size_t>(std::lround(point.y * image.scale) * image.width +
                                                    std::lround(point.x * image.scale)) * 4;
        return (image.rgba.at(pixel) + image.rgba.at(pixel + 1) + image.rgba.at(pixel + 2)) / 3;
    }

    sim::DisplayID wide = 0;
    sim::Pid front = 0;
    // Each sinceLastLook() returns the lines logged since the previous call, so calling it and
    // dropping the result starts a test's own stretch of log.
    CategoryLogLines logged{"MenuBarSearchPanel"};
};

TEST_F(MenuBarSearchPanelTest, OpensUnderThePointerAsAFloatingKeyPanelLeavingTheFrontApplicationInFront) {
    const Screen wideScreen = screenOf(wide);
    // The pointer goes to the middle of the wide display because show(std::nullopt) names no
    // screen and leaves the choice to the pointer's position.
    world.warpPointer(appKitToWindowServer(Point{wideScreen.frame.midX(), wideScreen.frame.midY()}, primaryHeight()));
    // Drops whatever the setup asked for, so that the comparison at the end covers the opening
    // alone.
    host.asked.clear();
    panel.show(std::nullopt);
    settleWindows();

    const Rect visible = wideScreen.visibleFrame;
    EXPECT_EQ(panel.frame(), makeRect(visible.midX() - 300, visible.midY() - 200, 600, 400));
    const sim::Window* window = listedPanel();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bounds, appKitToWindowServer(panel.frame(), primaryHeight()));
    EXPECT_EQ(window->display, wide);
    EXPECT_TRUE(window->preventsActivation);
    EXPECT_EQ(window->collectionBehavior, 322u);
    // The panel takes the keyboard while the other application stays frontmost; both have to hold
    // together.
    EXPECT_EQ(world.keyWindow(), window->number);
    EXPECT_EQ(world.frontmost(), front);
    EXPECT_TRUE(navigation.isSearchPresented.get());
    EXPECT_EQ(panel.screen.get(), wideScreen);
    // The order counts: the status is logged after the image update, which the panel waits for.
    EXPECT_THAT(host.asked, ElementsAre("rehide", "cache", "images", "status: Search panel opened"));
}

TEST_F(MenuBarSearchPanelTest, ThePanelIsDrawnInTheSystemAppearanceAndFollowsEachSwitchOpenOrClosed) {
    const Point glass{300, 300};
    EXPECT_EQ(panel.appearance.get(), SystemAppearance::light);
    // Switched before the first show, so the panel must follow the system's appearance without
    // having a window on screen.
    world.setAppearance("dark");
    settleWindows();
    EXPECT_EQ(panel.appearance.get(), SystemAppearance::dark) << "while closed";
    showOn(wide);
    EXPECT_LT(panelBrightnessAt(glass), 100);

    world.setAppearance("light");
    settleWindows();
    time.advance(1s);
    settleWindows();
    EXPECT_EQ(panel.appearance.get(), SystemAppearance::light) << "while open";
    // The brightness shows what was really drawn, which the appearance value alone would not
    // prove.
    EXPECT_GT(panelBrightnessAt(glass), 200);
}

TEST_F(MenuBarSearchPanelTest, WithoutThePointerOnAScreenItOpensOnTheMainOne) {
    // This point lies on neither display, so no screen can be found under the pointer.
    world.warpPointer({-5000, -5000});
    panel.show(std::nullopt);
    settleWindows();
    const Rect visible = platform.screens().mainScreen()->visibleFrame;
    EXPECT_EQ(panel.frame(), makeRect(visible.midX() - 300, visible.midY() - 200, 600, 400));
}

TEST_F(MenuBarSearchPanelTest, EscapeClearsAQueryThenClosesAndThePositionIsKeptForTheDisplay) {
    showOn(wide);
    panel.model.searchText.set("wi");
    // The query is neither empty nor remembered, so the first Escape clears it; the second then
    // finds an empty query and closes.
    press(kEscapeKey);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.model.searchText.get(), "");
    press(kEscapeKey);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(listedPanel(), nullptr);
    EXPECT_FALSE(navigation.isSearchPresented.get());
    EXPECT_EQ(panel.screen.get(), std::nullopt);

    // The stored origin is relative to the visible frame: a centred panel starts at midX - 300,
    // and taking minX off leaves width / 2 - 300.
    const Rect visible = screenOf(wide).visibleFrame;
    const PlistDictionary expected{{"X", visible.width() / 2 - 300},
                                   {"Y", visible.height() / 2 - 200},
                                   {"Width", 600.0},
                                   {"Height", 400.0}};
    EXPECT_EQ(defaults.value(frameKey(wide)), PlistValue(expected));
    // The key carries the display's UUID, so closing on one display must leave no position for the
    // other.
    EXPECT_EQ(defaults.value(frameKey(builtIn)), std::nullopt);
}

TEST_F(MenuBarSearchPanelTest, ARememberedQueryClosesThePanelAndIsThereOnTheNextShow) {
    defaults.set("RememberSearchQuery", true);
    showOn(wide);
    panel.model.searchText.set("wi");
    press(kEscapeKey);
    EXPECT_FALSE(panel.isVisible());
    // Shown again without touching the model, so the query must have survived both the close and
    // the new show.
    showOn(wide);
    EXPECT_EQ(panel.model.searchText.get(), "wi");
}

TEST_F(MenuBarSearchPanelTest, EscapeWhileEditingANameEndsTheEditAndKeepsQueryAndPanel) {
    host.manage({searchPanelTestItem("Clock", 71)});
    showOn(wide);
    panel.model.searchText.set("clo");
    panel.model.selection.set(MenuBarSearchItemID::item(host.managedItems()[0].tag, 71));
    press(kRenameKey, EventFlags::command);
    // Confirms that the edit is under way; otherwise Escape would go on to the query and the test
    // would prove nothing about editing.
    ASSERT_TRUE(panel.model.editingItemTag.get());
    press(kEscapeKey);
    EXPECT_EQ(panel.model.editingItemTag.get(), std::nullopt);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.model.searchText.get(), "clo");
}

TEST_F(MenuBarSearchPanelTest, AStoredPositionIsPulledInsideTheVisibleFrameAndADamagedOneCentres) {
    const Rect visible = screenOf(wide).visibleFrame;
    // X lands 200 points beyond the right edge and is pulled back to maxX - 600, while Y fits and
    // stays at 30. The stored size of 10 by 10 is ignored in favour of the content's 600 by 400.
    defaults.set(frameKey(wide), PlistDictionary{{"X", visible.width() + 200}, {"Y", 30.0}, {"Width", 10.0},
                                                 {"Height", 10.0}});
    showOn(wide);
    EXPECT_EQ(panel.frame(), makeRect(visible.maxX() - 600, visible.minY() + 30, 600, 400));
    const sim::Window* window = listedPanel();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->bounds, appKitToWindowServer(panel.frame(), primaryHeight()));
    // Closing writes the current position under the same key, so the damaged value has to be set
    // after this line or it would be overwritten.
    panel.close();

    // One unreadable entry discards the whole position: the valid Y of 30 is not used either.
    defaults.set(frameKey(wide), PlistDictionary{{"X", std::string("far")}, {"Y", 30.0}, {"Width", 10.0},
                                                 {"Height", 10.0}});
    showOn(wide);
    EXPECT_EQ(panel.frame(), makeRect(visible.midX() - 300, visible.midY() - 200, 600, 400));
}

TEST_F(MenuBarSearchPanelTest, CommandEBeginsARenameOfTheSelectedItemOnlyAndIsSwallowed) {
    host.manage({searchPanelTestItem("Clock", 71), searchPanelTestItem("Wi-Fi", 72)});
    defaults.set("MenuBarItemCustomNames",
                 PlistDictionary{{host.managedItems()[1].tag.tagIdentifier(), std::string("Net")}});
    showOn(wide);
    // In the last column nullopt means that no rename begins, while an empty string means that one
    // begins with an empty field, as for an item without a custom name.
    const struct {
        const char* what;
        std::optional<MenuBarSearchItemID> selection;
        EventFlags modifiers;
        std::optional<std::string> editing;
    } cases[] = {
        {"no selection", std::nullopt, EventFlags::command, std::nullopt},
        {"a heading", MenuBarSearchItemID::header(MenuBarSectionName::hidden), EventFlags::command, std::nullopt},
        {"Command-Shift-E", MenuBarSearchItemID::item(host.managedItems()[1].tag, 72),
         EventFlags::command | EventFlags::shift, std::nullopt},
        {"an item without a name", MenuBarSearchItemID::item(host.managedItems()[0].tag, 71), EventFlags::command, ""},
        {"an item with a name", MenuBarSearchItemID::item(host.managedItems()[1].tag, 72), EventFlags::command, "Net"},
        {"an item found by its tag", MenuBarSearchItemID::item(host.managedItems()[1].tag), EventFlags::command, "Net"},
    };
    for (const auto& [what, selection, modifiers, editing] : cases) {
        SCOPED_TRACE(what);
        // Ends the previous case's edit, and the stale name below shows whether the new edit
        // really seeds the field.
        panel.model.editingItemTag.set(std::nullopt);
        panel.model.editingName.set("stale");
        panel.model.selection.set(selection);
        press(kRenameKey, modifiers);
        EXPECT_TRUE(panel.isVisible());
        if (!editing) {
            EXPECT_EQ(panel.model.editingItemTag.get(), std::nullopt);
            continue;
        }
        EXPECT_EQ(panel.model.editingItemTag.get(), selection->itemRow()->tag);
        // Compared with the selection's own row, so a selection made by tag alone must carry its
        // lack of a window ID over into the edit.
        EXPECT_EQ(panel.model.editingItemWindowID.get(), selection->itemRow()->windowID);
        EXPECT_EQ(panel.model.editingName.get(), *editing);
    }
}

// The panel that follows stands where the first one stood, so a rename left over from the first would land on it.
TEST_F(MenuBarSearchPanelTest, APanelGoneRightAfterCommandELeavesTheRenameUndoneAndHearsNoMoreKeys) {
    host.manage({searchPanelTestItem("Clock", 71)});
    const MenuBarSearchItemID clock = MenuBarSearchItemID::item(host.managedItems()[0].tag, 71);
    // An optional lets the test destroy the panel at a chosen moment and build the next one in the
    // same storage.
    std::optional<MenuBarSearchPanel> gone(std::in_place, navigation, platform, windowCapture);
    gone->setUp(host);
    gone->show(screenOf(wide));
    settleWindows();
    gone->model.selection.set(clock);
    Event rename(EventType::keyDown, {}, EventFlags::command);
    rename.setIntegerField(EventField::keyboardEventKeycode, kRenameKey);
    // The event is handed over directly, not typed, because press() would settle the loop and run
    // the rename before the panel is destroyed. The empty result means that the key was swallowed.
    ASSERT_EQ(gone->handleKeyDown(rename), std::nullopt);
    gone.reset();

    MenuBarSearchPanel& next = gone.emplace(navigation, platform, windowCapture);
    next.setUp(host);
    // The same item is selected here, so a leftover rename would find something to edit and show
    // up in this model.
    next.model.selection.set(clock);
    // The new panel is never shown and so must not react itself. Settling inside press() also
    // gives any leftover work of the destroyed panel its chance to run.
    press(kRenameKey, EventFlags::command);
    EXPECT_EQ(next.model.editingItemTag.get(), std::nullopt);
}

TEST_F(MenuBarSearchPanelTest, CommandCommaClosesThePanelAndOpensTheSettings) {
    showOn(wide);
    host.asked.clear();
    press(kSettingsKey, EventFlags::command);
    EXPECT_FALSE(panel.isVisible());
    // "prune" comes from the close and stands first, so the panel is closed before the settings
    // are asked for.
    EXPECT_THAT(host.asked, ElementsAre("prune", "settings"));
}

TEST_F(MenuBarSearchPanelTest, APressOutsideClosesThePanelUnlessAnItemMovedWithinASecond) {
    showOn(wide);
    const Point inside = appKitToWindowServer(Point{panel.frame().midX(), panel.frame().midY()}, primaryHeight());
    const Point outside = appKitToWindowServer(Point{panel.frame().minX() - 50, panel.frame().midY()}, primaryHeight());
    click(inside);
    settleWindows();
    EXPECT_TRUE(panel.isVisible()) << "a press in the panel";

    // The move's time is taken before the clock advances, so the next click falls exactly one
    // second after it. That boundary still keeps the panel open, and 10 ms more lets the same
    // click close it.
    host.lastMove = ContinuousClock::now();
    time.advance(1s);
    click(outside);
    settleWindows();
    EXPECT_TRUE(panel.isVisible()) << "a second after a move";

    time.advance(10ms);
    click(outside);
    settleWindows();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(MenuBarSearchPanelTest, ASpaceChangeOrANewDisplayClosesThePanelAndStoresItsPosition) {
    showOn(builtIn);
    world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::ordinary));
    settleWindows();
    EXPECT_FALSE(panel.isVisible());
    // Nothing is stored while the panel is open, so a value here comes from the close that the
    // space change caused.
    EXPECT_TRUE(defaults.value(frameKey(builtIn)).has_value());

    showOn(wide);
    world.attachDisplay(plainDisplay(800));
    settleWindows();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(defaults.value(frameKey(wide)).has_value());
}

TEST_F(MenuBarSearchPanelTest, AnotherApplicationComingForwardClosesThePanelAndVellsOwnDoesNot) {
    showOn(wide);
    // Vell itself coming forward is tried first, on the open panel, since the other application's
    // activation ends the test's show.
    world.activate(vellPid());
    settleWindows();
    EXPECT_TRUE(panel.isVisible());
    world.activate(launch("com.example.other"));
    settleWindows();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(MenuBarSearchPanelTest, ARenameIsStoredTrimmedForItsItemAndBlanksRemoveIt) {
    host.manage({searchPanelTestItem("Clock", 71)});
    const std::string identifier = host.managedItems()[0].tag.tagIdentifier();
    showOn(wide);
    int rowWrites = 0;
    const Subscription rows = panel.model.displayedItems.observe([&](const auto&) { ++rowWrites; });
    // Forgets any call made by subscribing itself, so that the count covers the rename alone.
    rowWrites = 0;
    panel.model.selection.set(MenuBarSearchItemID::item(host.managedItems()[0].tag, 71));
    panel.beginItemRename();
    panel.model.editingName.set("  My clock\t");
    panel.commitItemRename();
    EXPECT_EQ(defaults.value("MenuBarItemCustomNames"),
              PlistValue(PlistDictionary{{identifier, std::string("My clock")}}));
    EXPECT_EQ(rowWrites, 1) << "the rows are written back to show the name";
    EXPECT_EQ(panel.model.editingItemTag.get(), std::nullopt);
    EXPECT_EQ(panel.model.editingName.get(), "");

    panel.beginItemRename();
    // The second edit starts from the stored, trimmed name and not from the text as it was typed.
    EXPECT_EQ(panel.model.editingName.get(), "My clock");
    panel.model.editingName.set("   ");
    panel.commitItemRename();
    // Only the item's entry goes; the dictionary itself stays in the defaults, empty.
    EXPECT_EQ(defaults.value("MenuBarItemCustomNames"), PlistValue(PlistDictionary{}));
}

TEST_F(MenuBarSearchPanelTest, ARenameOfAnItemThatHasGoneStoresNothingAndEndsTheEdit) {
    host.manage({searchPanelTestItem("Clock", 71)});
    showOn(wide);
    panel.model.selection.set(MenuBarSearchItemID::item(host.managedItems()[0].tag, 71));
    panel.beginItemRename();
    panel.model.editingName.set("Gone");
    // The item vanishes between the start of the edit and its commit, so the commit has a tag and
    // a window ID but finds no item for them.
    host.manage({});
    logged.sinceLastLook();
    panel.commitItemRename();
    // Not even an empty dictionary is written, unlike after a name is removed.
    EXPECT_EQ(defaults.value("MenuBarItemCustomNames"), std::nullopt);
    EXPECT_EQ(panel.model.editingItemTag.get(), std::nullopt);
    EXPECT_EQ(panel.model.editingName.get(), "");
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("DEBUG Saving editing name for tag: com.example.app:Clock (windowID: 71)",
                            "ERROR Cannot save editing name, no matching item"));
}

// The position is stored once more as the application ends, for the display the open panel is on; a closed panel
// stores nothing then.
TEST_F(MenuBarSearchPanelTest, TheApplicationsEndStoresTheOpenPanelsPositionForItsDisplayOnly) {
    showOn(wide);
    ASSERT_EQ(defaults.value(frameKey(wide)), std::nullopt) << "nothing stored while it is open";
    panel.applicationWillTerminate();
    const Rect visible = screenOf(wide).visibleFrame;
    EXPECT_EQ(defaults.value(frameKey(wide)), PlistValue(PlistDictionary{{"X", visible.width() / 2 - 300},
                                                                         {"Y", visible.height() / 2 - 200},
                                                                         {"Width", 600.0},
                                                                         {"Height", 400.0}}));
    EXPECT_EQ(defaults.value(frameKey(builtIn)), std::nullopt);

    panel.close();
    settleWindows();
    // The close has just stored the position, so it is removed first; otherwise the last check
    // could not tell an old value from a new one.
    defaults.remove(frameKey(wide));
    panel.applicationWillTerminate();
    EXPECT_EQ(defaults.value(frameKey(wide)), std::nullopt) << "closed";
}

TEST_F(MenuBarSearchPanelTest, WithoutAnyScreenThePanelStaysClosedWithAnError) {
    world.detachDisplay(wide);
    world.detachDisplay(builtIn);
    settleWindows();
    // The fallback to the main screen has to be gone too, or show() would still find a place to
    // open.
    ASSERT_EQ(platform.screens().mainScreen(), std::nullopt);
    logged.sinceLastLook();
    panel.show(std::nullopt);
    settleWindows();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(navigation.isSearchPresented.get());
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Missing screen for search panel"));
}

TEST_F(MenuBarSearchPanelTest, AShowClosedAtOnceDoesNoneOfItsOpenTimeWork) {
    host.asked.clear();
    panel.show(screenOf(wide));
    // No turn of the loop runs between show and close, so the work put off by the opening must be
    // dropped. "prune" alone remains, and it belongs to the close.
    panel.close();
    settleWindows();
    EXPECT_THAT(host.asked, ElementsAre("prune"));
}

TEST_F(MenuBarSearchPanelTest, AnImageUpdateUnderWayIsLoggedAfterACloseButNotOnceThePanelHasGone) {
    // Keeps the update waiting when the panel ends. The host's sleep stops early on a
    // cancellation, and the test itself never advances the clock.
    host.imageUpdateTime = 1s;
    struct Case {
        const char* end;
        bool gone;
        std::vector<std::string> asked;
    };
    // After a close the panel still exists, so the interrupted update goes on to log its status,
    // behind the "prune" made by the close. A destroyed panel must leave both out, since nothing
    // may run on it any more.
    const std::vector<Case> cases = {
        {"closed", false, {"rehide", "cache", "images", "prune", "status: Search panel opened"}},
        {"gone", true, {"rehide", "cache", "images"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.end);
        std::optional<MenuBarSearchPanel> shown(std::in_place, navigation, platform, windowCapture);
        shown->setUp(host);
        host.asked.clear();
        shown->show(screenOf(wide));
        settleWindows();
        if (testCase.gone) {
            shown.reset();
        } else {
            shown->close();
        }
        settleWindows();
        EXPECT_EQ(host.asked, testCase.asked);
    }
}

TEST_F(MenuBarSearchPanelTest, ClosingForgetsTheDisplayNamesTheListWorkedOut) {
    const MenuBarItem clock = searchPanelTestItem("Clock", 71);
    manageNamed({{MenuBarSectionName::visible, {clock}}});
    showOn(wide);
    // The name changes behind the open list's back: the cache goes on answering "Clock", the name
    // worked out when the list was built, until the close empties it.
    defaults.set("MenuBarItemCustomNames", PlistDictionary{{clock.tag.tagIdentifier(), std::string("Time")}});
    EXPECT_EQ(DisplayNameCache::shared().cachedDisplayName(clock, platform.workspace()), "Clock") << "as the open list has it";
    panel.close();
    EXPECT_EQ(DisplayNameCache::shared().cachedDisplayName(clock, platform.workspace()), "Time");
}

TEST_F(MenuBarSearchPanelTest, ClosingAClosedPanelIsHarmless) {
    // The first close comes before any show and the last one follows another close, so neither has
    // an open window to work on.
    panel.close();
    showOn(wide);
    panel.close();
    panel.close();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(navigation.isSearchPresented.get());
}

}  // namespace
}  // namespace vell::test
