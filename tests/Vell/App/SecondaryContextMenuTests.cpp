/*
 * Drives the menu that a secondary click in empty menu-bar space opens, checking its items, where
 * it opens and what a choice in it does. A test sets up profiles and settings, tells the menu
 * driver what to choose, then calls the fixture's open, which shows the menu and lets the work it
 * started run; some tests send an action straight to the manager instead. Outcomes are read from
 * state the fixture shares: the profiles applied, the relaunch count, the logged lines and the
 * simulated window server's windows and processes. The driver must have its answer before the menu
 * opens.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/App/AppDelegate.h"
#include "Vell/MenuBar/MenuBarScreens.h"
#include "Vell/UI/MenuBarEditorPanels.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/Support/ControlItemAppFixture.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

#include <QWidget>

#include <fstream>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const UUID kWork = *UUID::parse("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
const UUID kHome = *UUID::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

// The application's own context menu, opened by a secondary click in empty menu-bar space: its profiles, their
// application, quit and restart are the application state's and its delegate's.
class SecondaryContextMenuTest : public MenuBarTestOn<ControlItemAppTest> {
protected:
    SecondaryContextMenuTest() { Application::shared().setDelegate(&delegate); }
    // The delegate is a member of this fixture, so the shared application has to stop pointing to
    // it before it is destroyed.
    ~SecondaryContextMenuTest() override { Application::shared().setDelegate(nullptr); }

    std::shared_ptr<Menu> menu() { return manager().createSecondaryContextMenu(); }
    // Opens the menu at a point of the menu bar, answered with what the driver was told, and lets what it
    // started run.
    void open() {
        // The point is in AppKit's space, with y growing upwards. The test of the menu's position
        // expects these same numbers, so the two change together.
        manager().showSecondaryContextMenu({700, 970});
        settle();
    }
    void writeProfile(const UUID& id, const std::string& contents) {
        // The contents go out unchecked, so a test can leave a file that does not decode. The
        // stream is a temporary: it is closed at the end of this statement, and the menu's action
        // finds the whole text on disk.
        std::ofstream(profileManager.profileFile(id)) << contents;
    }
    // Answers with a reference into the menu, so the menu has to outlive its use. A title that is
    // missing fails the test but still yields an empty static item, which lets the caller's
    // remaining checks run without a dangling reference.
    static const MenuItem& item(const Menu& menu, std::string_view title) {
        for (const MenuItem& candidate : menu.items) {
            if (candidate.title == title) return candidate;
        }
        ADD_FAILURE() << "no item " << title;
        static const MenuItem none;
        return none;
    }

    // The window server's window of one of the application's Qt windows; null while it has none.
    const sim::Window* listedAs(const QWidget& widget) const {
        // The layer knows which widget stands behind a window number, so the search goes through
        // the server's numbers and compares widgets by address.
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            if (layer.windowNumbered(number) == &widget) return world.windows().find(number);
        }
        return nullptr;
    }

    // Qt needs its application object before any widget is made, so this stands ahead of the layer
    // and the delegate: members are built in the order they are declared.
    QApplication& application = offscreenApplication();
    WindowLayer layer{platform, loop};
    MenuDriver driver;
    AppDelegate delegate{appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()}, &defaults};
    int relaunches = 0;
    // Members are destroyed in reverse order, so the subscription goes before the counter its sink
    // raises.
    Subscription relaunchSubscription = appState->relaunchRequests().sink([this](RelaunchRequest) { ++relaunches; });
};

TEST_F(SecondaryContextMenuTest, TheMenuShowsTheProfilesAndQuitOnlyWhenThereAreAnyAndQuitIsEnabled) {
    const struct {
        const char* what;
        bool withProfiles;
        bool quitEnabled;
        // The profiles and the quit item each bring one entry and one "-" of their own: the
        // default four entries become six with either and eight with both.
        std::vector<std::string> titles;
        // With Option held, Restart Vell takes the place of Quit Vell, so the two lists differ
        // only in the cases that enable quit.
        std::vector<std::string> titlesWithOption;
    } cases[] = {
        {"by default", false, false,
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Vell Settings…"},
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Vell Settings…"}},
        {"with profiles", true, false,
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Profiles", "-", "Vell Settings…"},
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Profiles", "-", "Vell Settings…"}},
        {"with quit", false, true,
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Vell Settings…", "-", "Quit Vell"},
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Vell Settings…", "-", "Restart Vell"}},
        {"with both", true, true,
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Profiles", "-", "Vell Settings…", "-",
          "Quit Vell"},
         {"Edit Menu Bar Appearance…", "Edit Menu Bar Layout…", "-", "Profiles", "-", "Vell Settings…", "-",
          "Restart Vell"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Both settings are written in every case, so none inherits a value from the case before;
        // the menu is built only after that.
        profileManager.profiles.set(testCase.withProfiles ? std::vector<ProfileMetadata>{{kWork, "Work"}}
                                                          : std::vector<ProfileMetadata>{});
        advanced.enableSecondaryContextMenuQuit.set(testCase.quitEnabled);
        const std::shared_ptr<Menu> shown = menu();
        EXPECT_EQ(shown->title, "Vell");
        EXPECT_THAT(MenuDriver::titlesShown(*shown), ElementsAreArray(testCase.titles));
        EXPECT_THAT(MenuDriver::titlesShown(*shown, true), ElementsAreArray(testCase.titlesWithOption));
    }
}

TEST_F(SecondaryContextMenuTest, EachItemCarriesItsSymbolActionTargetAndKey) {
    profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
    profileManager.activeProfileID.set(kHome);
    advanced.enableSecondaryContextMenuQuit.set(true);
    const std::shared_ptr<Menu> shown = menu();
    const Responder* self = &manager();
    const EventFlags command = EventFlags::command;
    const struct {
        const char* title;
        SymbolImage image;
        const char* action;
        // The manager is the target of the actions it performs itself. Profiles only opens a
        // submenu and has neither action nor target, while the settings item names an action but
        // no target.
        const Responder* target;
        const char* keyEquivalent;
        // Quit and Restart share the key q and differ in Option alone, which is the pairing AppKit
        // asks of an item and its alternate.
        EventFlags modifiers;
    } expected[] = {
        {"Edit Menu Bar Appearance…", {"swatchpalette", "Edit Appearance"}, "showAppearanceEditorPanel", self, "",
         command},
        {"Edit Menu Bar Layout…", {"rectangle.topthird.inset.filled", "Edit Layout"}, "showLayoutEditorPanel", self, "",
         command},
        {"Profiles", {"person.crop.rectangle.stack", "Profiles"}, "", nullptr, "", command},
        {"Vell Settings…", {"gear", "Settings"}, "openSettingsWindow", nullptr, ",", command},
        {"Quit Vell", {"power", "Quit"}, "quitFromSecondaryContextMenu", self, "q", command},
        {"Restart Vell", {"arrow.counterclockwise", "Restart"}, "restartFromSecondaryContextMenu", self, "q",
         command | EventFlags::option},
    };
    for (const auto& want : expected) {
        SCOPED_TRACE(want.title);
        const MenuItem& got = item(*shown, want.title);
        EXPECT_EQ(got.image, want.image);
        EXPECT_EQ(got.action, want.action);
        EXPECT_EQ(got.target, want.target);
        EXPECT_EQ(got.keyEquivalent, want.keyEquivalent);
        EXPECT_EQ(got.keyEquivalentModifierMask, want.modifiers);
        EXPECT_EQ(got.isAlternate, std::string_view(want.title) == "Restart Vell");
        EXPECT_TRUE(got.isEnabled);
    }

    const std::shared_ptr<Menu> profiles = item(*shown, "Profiles").submenu;
    ASSERT_NE(profiles, nullptr);
    EXPECT_THAT(MenuDriver::titlesShown(*profiles), ElementsAre("Work", "Home")) << "in the manager's order";
    for (const MenuItem& profile : profiles->items) {
        SCOPED_TRACE(profile.title);
        // The cast throws if the item carries anything but a UUID, which fails the test. The
        // action has only its sender to tell it which profile was chosen, so the type matters.
        const UUID id = std::any_cast<UUID>(profile.representedObject);
        EXPECT_EQ(id, profile.title == "Work" ? kWork : kHome);
        EXPECT_EQ(profile.state, id == kHome ? ControlStateValue::on : ControlStateValue::off);
        EXPECT_EQ(profile.action, "applyProfileFromMenu:");
        EXPECT_EQ(profile.target, self);
        EXPECT_FALSE(profile.image);
        EXPECT_TRUE(profile.keyEquivalent.empty());
    }
}

// AppKit's screen space grows upwards from the primary screen's bottom edge, the menu's window-server space
// downwards from its top.
TEST_F(SecondaryContextMenuTest, TheMenuOpensAtTheClickInTheWindowServersSpace) {
    driver.dismiss();
    open();
    ASSERT_EQ(driver.shownAt().size(), 1u);
    // The flip between the two spaces is measured from the primary screen, which is the first in
    // the list.
    const double primaryHeight = platform.screens().screens().front().frame.height();
    EXPECT_EQ(driver.shownAt().front(), appKitToWindowServer(Point{700, 970}, primaryHeight));
    // Works the flip out by hand, so that an error in the shared conversion cannot hide in the
    // comparison above. On a screen 1080 high, a point 970 above the bottom would be 110 below the
    // top.
    EXPECT_EQ(driver.shownAt().front(), (Point{700, primaryHeight - 970}));
}

TEST_F(SecondaryContextMenuTest, TheEditorsOpenOnTheActiveMenuBarsScreenFromAnAnchorThatLetsClicksThrough) {
    auto editors = std::make_unique<MenuBarEditorPanels>();
    // Ownership passes to the manager on the next line, so the panels are reached through this
    // reference from here on.
    MenuBarEditorPanels& panels = *editors;
    manager().setEditors(std::move(editors));
    const Screen screen = *MenuBarScreens::activeMenuBarScreenElseMain();
    // A single point at the middle of the visible frame's top edge. The origin is the lower left
    // corner, hence the 1 taken off: with a top at 900, the frame runs from 899 to 900.
    const Rect anchorFrame{Point{screen.visibleFrame.midX(), screen.visibleFrame.maxY() - 1}, Size{1, 1}};
    // A failed ASSERT inside the lambda leaves only the lambda, so the test goes on to its next
    // check.
    const auto checkAnchor = [&](const PopoverAnchorWindow& anchor, std::optional<PopoverAnchorWindow::ContentView> view) {
        ASSERT_NE(anchor.window(), nullptr);
        EXPECT_TRUE(anchor.window()->isVisible());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->frame, anchorFrame);
        const sim::Window* listed = listedAs(*anchor.window());
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->level, 25);
        EXPECT_TRUE(listed->ignoresMouseEvents);
        EXPECT_EQ(listed->owner, vellPid());
        EXPECT_EQ(listed->bounds, appKitToWindowServer(anchorFrame, platform.screens().screens().front().frame.height()));
        EXPECT_NE(world.windows().windowAt(Point{listed->bounds.midX(), listed->bounds.midY()}), listed)
            << "a click at the anchor goes through it";
        ASSERT_NE(listed->image, nullptr) << "drawn by the window layer, not a pale panel";
        EXPECT_FALSE(listed->image->rgba.empty());
        // Each pixel takes four bytes with alpha last, so the walk visits bytes 3, 7, 11 and so
        // on.
        for (std::size_t alpha = 3; alpha < listed->image->rgba.size(); alpha += 4) {
            EXPECT_EQ(listed->image->rgba[alpha], 0) << "clear at byte " << alpha;
        }
    };

    // Two choices are lined up, and each of the two openings below takes one, in this order.
    driver.choose({"Edit Menu Bar Appearance…"});
    driver.choose({"Edit Menu Bar Layout…"});
    open();
    open();
    MenuBarAppearanceEditorPanel& appearance = panels.appearance();
    MenuBarLayoutEditorPanel& layout = panels.layout();
    EXPECT_EQ(appearance.screen(), screen);
    EXPECT_EQ(layout.screen(), screen);
    checkAnchor(appearance.anchorWindow(), appearance.anchorView());
    checkAnchor(layout.anchorWindow(), layout.anchorView());

    // Noted before the appearance editor is opened a second time, to tell a reused window from a
    // new one.
    const QWidget* first = appearance.anchorWindow().window();
    const std::size_t windowCount = world.windows().count();
    driver.choose({"Edit Menu Bar Appearance…"});
    open();
    EXPECT_EQ(appearance.anchorWindow().window(), first) << "the anchor window is made once and reused";
    EXPECT_EQ(world.windows().count(), windowCount) << "moved, not added";
    checkAnchor(appearance.anchorWindow(), appearance.anchorView());
}

TEST_F(SecondaryContextMenuTest, AProfileIsAppliedFromItsFileOnlyWhenItIsNotActiveAndNoLayoutIsBeingApplied) {
    profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
    profileManager.activeProfileID.set(kHome);
    // The file spells the identifier in lower case, the constant is parsed from upper case, and
    // the profile applied must still be kWork.
    writeProfile(kWork, R"({"id": "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8", "name": "Work"})");
    writeProfile(kHome, R"({"name": "Home"})");

    // The manager answers that it handled the action even when the item carries a text or nothing
    // instead of a UUID; what must not happen is an apply.
    EXPECT_TRUE(manager().tryToPerform("applyProfileFromMenu:", MenuItem{.representedObject = std::string("Work")}));
    EXPECT_TRUE(manager().tryToPerform("applyProfileFromMenu:", MenuItem{}));
    driver.choose({"Profiles", "Home"});
    open();
    EXPECT_TRUE(profileManager.applied.empty()) << "no identifier, or already active";

    // Stands in for a layout being applied: it sleeps for an hour, so it is still running when the
    // menu is used. The closure dies at the end of this statement while the coroutine is
    // suspended, so it must capture nothing.
    profileManager.layoutTask = startTask(RunLoop::main(), []() -> Task<void> {
        co_await vell::sleep(std::chrono::hours(1));
    }());
    driver.choose({"Profiles", "Work"});
    open();
    EXPECT_TRUE(profileManager.applied.empty()) << "another profile's layout is being applied";
    profileManager.layoutTask.cancel();
    // Lets the cancelled task come to its end, so that the next choice no longer finds a layout
    // under way.
    settle();

    driver.choose({"Profiles", "Work"});
    open();
    // An ASSERT, since the first element is read next and an empty list has none.
    ASSERT_EQ(profileManager.applied.size(), 1u);
    const auto& apply = profileManager.applied.front();
    EXPECT_EQ(apply.id, kWork);
    EXPECT_EQ(apply.previousProfileID, kHome);
    EXPECT_EQ(apply.activeProfileID, kWork) << "marked active before it is applied";
    EXPECT_FALSE(apply.afterSectionSort);
    EXPECT_EQ(profileManager.activeProfileID.get(), kWork);
    // The log was not looked at earlier in this test, so this covers the refused attempts too:
    // they leave no line.
    EXPECT_TRUE(managerLines.sinceLastLook().empty());
}

TEST_F(SecondaryContextMenuTest, AProfileFileThatCannotBeReadOrDecodedIsLoggedAndKeepsTheActiveProfile) {
    profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
    profileManager.activeProfileID.set(kHome);
    const struct {
        const char* what;
        std::optional<std::string> contents;
        // Only the start of the error is compared, so the rest of the message stays open.
        const char* error;
    } cases[] = {
        {"deleted after the menu was built", std::nullopt, "cannot read "},
        {"not JSON", "{", ""},
        {"a name that is no text", R"({"name": 7})", ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Removing a file that does not exist is no error, so this also works in the first case,
        // where nothing was written. There the missing file is itself the condition under test.
        std::filesystem::remove(profileManager.profileFile(kWork));
        if (testCase.contents) writeProfile(kWork, *testCase.contents);
        driver.choose({"Profiles", "Work"});
        open();
        EXPECT_TRUE(profileManager.applied.empty());
        EXPECT_EQ(profileManager.activeProfileID.get(), kHome);
        // Each look takes only the lines since the one before, so every case must add exactly one
        // of its own.
        const auto lines = managerLines.sinceLastLook();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines.front(), ::testing::StartsWith("ERROR Failed to apply profile " + kWork.string() + ": " +
                                                         testCase.error));
    }
}

TEST_F(SecondaryContextMenuTest, QuitWaitsUntilTheMenuIsNoLongerTracking) {
    advanced.enableSecondaryContextMenuQuit.set(true);
    // Tracking is begun by hand, so the test decides when it ends. Settling in between gives a
    // quit that does not wait its chance to run and be caught.
    loop.beginTracking();
    // The menu is held only by the temporary pointer, which lives to the end of this full
    // expression; the item must not be kept beyond it.
    EXPECT_TRUE(manager().tryToPerform("quitFromSecondaryContextMenu", item(*menu(), "Quit Vell")));
    settle();
    EXPECT_NE(world.process(vellPid()), nullptr) << "quit inside the menu's tracking";
    loop.endTracking();
    settle();
    EXPECT_EQ(world.process(vellPid()), nullptr);
}

TEST_F(SecondaryContextMenuTest, RestartWaitsUntilTheMenuIsNoLongerTrackingAndRunsOnce) {
    advanced.enableSecondaryContextMenuQuit.set(true);
    loop.beginTracking();
    manager().tryToPerform("restartFromSecondaryContextMenu", MenuItem{});
    settle();
    EXPECT_EQ(relaunches, 0) << "restarted inside the menu's tracking";
    loop.endTracking();
    settle();
    EXPECT_EQ(relaunches, 1);

    // The same application state is about to be asked for a second restart, so its mark of a
    // restart under way is taken back first.
    appState->isRestarting.set(false);
    driver.chooseHoldingOption({"Restart Vell"});
    open();
    // The counter is not reset, so the one restart from before and this one make two.
    EXPECT_EQ(relaunches, 2) << "chosen in the menu, with Option held";
}

TEST_F(SecondaryContextMenuTest, ARestartLeftForTheEndOfTheTrackingIsDroppedWhenTheManagerGoesFirst) {
    loop.beginTracking();
    manager().tryToPerform("restartFromSecondaryContextMenu", MenuItem{});
    settle();
    // The manager is taken away while its restart still waits for the tracking to end, so nothing
    // here may reach for the manager afterwards.
    appState->setMenuBarManager(nullptr);
    // The end of tracking is what would release the waiting restart, so the count is read only
    // after it and another settling.
    loop.endTracking();
    settle();
    EXPECT_EQ(relaunches, 0);
}

}  // namespace
}  // namespace vell::test
