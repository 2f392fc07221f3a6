/*
 * Checks the application's menu, as built by the visible control item, against a simulated Mac.
 * The first fixture reads a built menu as data: titles, actions, targets, keys and states. The
 * second derives from it and adds an application delegate, a recording updater and a menu driver;
 * a test queues its picks on the driver, opens the menu, and looks for the effect in the service
 * that the action reaches. Picks have to be queued before the opening. A built menu is a snapshot,
 * so the tests build another one after changing the state.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/Concurrency/Publisher.h"
#include "Platform/Concurrency/Sleep.h"
#include "Vell/App/AppDelegate.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/Input/Hotkey.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/App/Support/ControlItemAppFixture.h"
#include "tests/Vell/App/Support/RecordingUpdater.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using test::MenuDriver;
using Name = MenuBarSectionName;

const UUID kWork = *UUID::parse("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8");
const UUID kHome = *UUID::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

// The application's menu of the visible control item, read on the model.
class ControlItemMenuTest : public test::ControlItemAppTest {
protected:
    // Done in the constructor because a base class is complete before the members of a derived one
    // are initialised: the action fixture's subscriptions and delegate use appState in their
    // initialisers, which would be too early for anything prepared later.
    ControlItemMenuTest() { setUp(); }

    TriggerFeatureFlagsManager& featureFlags() { return settings.triggers().featureFlags(); }
    // The pointer is dereferenced unchecked, so the manager must know the name. The always-hidden
    // section can be asked for even in a test that has not enabled it, as
    // SectionItemsToggleTheirSection does.
    MenuBarSection& section(Name name) { return *appState->menuBarManager()->section(name); }
    // Each call builds another menu. Keep the returned pointer in a variable for as long as
    // references from item() are in use, since these point into the menu's own items.
    std::shared_ptr<Menu> menu() { return controlItem(Name::visible).createMenu(); }

    // The first item of `menu` titled `title`.
    static const MenuItem& item(const Menu& menu, std::string_view title) {
        for (const MenuItem& candidate : menu.items) {
            if (candidate.title == title) return candidate;
        }
        // This marks the test as failed but does not end it, so a reference still has to be
        // returned. The empty item is static because a local one would be gone by the time the
        // caller reads it.
        ADD_FAILURE() << "no item " << title;
        static const MenuItem none;
        return none;
    }

    void enableAlwaysHiddenSection() {
        advanced.enableAlwaysHiddenSection.set(true);
        // Lets the effects of the changed setting arrive before the caller builds a menu or looks
        // at the section.
        settle();
    }

    void writeProfile(const UUID& id, const std::string& contents) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a menu pick can read it. The contents go in as given, which lets tests
        // write broken JSON.
        std::ofstream(profileManager.profileFile(id)) << contents;
    }
};

// Each step changes the state further; the menu, built anew, follows.
TEST_F(ControlItemMenuTest, IsBuiltAnewForEveryOpeningFromTheCurrentState) {
    // The steps build on each other and cannot be reordered: the profiles set in the third are
    // still expected in the fourth. The titles include the separators as "-", so a group that goes
    // away must take its separator with it.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> titles;
    } steps[] = {
        {"at first",
         [] {},
         {"Vell Settings…", "-", "Search Menu Bar Items", "-", "Show Hidden Section", "-", "Check for Updates…",
          "Support Vell…", "-", "Quit Vell"}},
        {"with the all-off item and the always-hidden section",
         [this] {
             // The all-off item gets a group of its own, while the always-hidden section's item
             // joins the group that already holds the hidden section's.
             featureFlags().setShowsAllOffInMenuBarMenu(true);
             enableAlwaysHiddenSection();
         },
         {"Vell Settings…", "-", "Search Menu Bar Items", "-", "All Trigger Features Off", "-", "Show Hidden Section",
          "Show Always-Hidden Section", "-", "Check for Updates…", "Support Vell…", "-", "Quit Vell"}},
        {"with the hidden section shown and profiles",
         [this] {
             // Turns one title from "Show" to "Hide"; the always-hidden section keeps "Show". The
             // Profiles group was absent until now because there were no profiles to list.
             section(Name::hidden).show(false);
             profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
         },
         {"Vell Settings…", "-", "Search Menu Bar Items", "-", "All Trigger Features Off", "-", "Hide Hidden Section",
          "Show Always-Hidden Section", "-", "Profiles", "-", "Check for Updates…", "Support Vell…", "-",
          "Quit Vell"}},
        {"with the hidden divider gone from the bar and no all-off item",
         [this] {
             // Without its divider the hidden section loses its item altogether, although it was
             // shown in the step before. The always-hidden item stays and keeps the group alive.
             statusItem(Name::hidden).setVisible(false);
             settle();  // the bar tells the control item on its next turn
             featureFlags().setShowsAllOffInMenuBarMenu(false);
         },
         {"Vell Settings…", "-", "Search Menu Bar Items", "-", "Show Always-Hidden Section", "-", "Profiles", "-",
          "Check for Updates…", "Support Vell…", "-", "Quit Vell"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const std::shared_ptr<Menu> shown = menu();
        EXPECT_EQ(shown->title, "Vell");
        EXPECT_THAT(MenuDriver::titlesShown(*shown), ElementsAreArray(step.titles));
        // Holding option changes the last title alone: Restart takes the place of Quit, so the
        // number of entries stays the same.
        std::vector<std::string> withOption = step.titles;
        withOption.back() = "Restart Vell";
        EXPECT_THAT(MenuDriver::titlesShown(*shown, true), ElementsAreArray(withOption));
    }
}

// What each item shows and sends, and to whom: the control item, or the responder chain for settings and quit.
TEST_F(ControlItemMenuTest, EachItemCarriesItsSymbolActionTargetAndKey) {
    featureFlags().setShowsAllOffInMenuBarMenu(true);
    enableAlwaysHiddenSection();
    // Showing the always-hidden section brings the hidden one along: the table below expects
    // "Hide" for both, though just this one is shown here.
    section(Name::alwaysHidden).show(false);
    profileManager.profiles.set({{kWork, "Work"}});
    const std::shared_ptr<Menu> shown = menu();
    // Targets are compared by address, so an item must point at the very control item that built
    // the menu, not at an equal one.
    const Responder* self = &controlItem(Name::visible);
    const EventFlags command = EventFlags::command;
    // Command is in the mask even where the key is empty, so the mask alone does not mean that an
    // item has a shortcut. Profiles has neither action nor target, as it opens a submenu.
    const struct {
        const char* title;
        SymbolImage image;
        const char* action;
        const Responder* target;
        const char* keyEquivalent;
        EventFlags modifiers;
    } expected[] = {
        {"Vell Settings…", {"gear", "Settings"}, "openSettingsWindow", nullptr, ",", command},
        {"Search Menu Bar Items", {"magnifyingglass", "Search"}, "showSearchPanel", self, "", command},
        {"All Trigger Features Off", {"power", "All Trigger Features Off"}, "disableAllTriggerFeatureFlags", self, "",
         command},
        {"Hide Hidden Section", {"eye.slash", "Hide Hidden Section"}, "toggleMenuBarSectionFor:", self, "", command},
        {"Hide Always-Hidden Section", {"eye.slash", "Hide Always-Hidden Section"}, "toggleMenuBarSectionFor:", self, "",
         command},
        {"Profiles", {"person.crop.rectangle.stack", "Profiles"}, "", nullptr, "", command},
        {"Check for Updates…", {"arrow.triangle.2.circlepath", "Check for Updates"}, "checkForUpdates", self, "",
         command},
        {"Support Vell…", {"heart.circle.fill", "Support"}, "openDonateURL", self, "", command},
        {"Quit Vell", {"power", "Quit"}, "terminate:", nullptr, "q", command},
        {"Restart Vell", {"arrow.counterclockwise", "Restart"}, "restartFromMenu", self, "q",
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
        // Quit and Restart share the key "q" and differ by the option bit. AppKit needs that
        // pairing to show an alternate item in place of the one before it.
        EXPECT_EQ(got.isAlternate, std::string_view(want.title) == "Restart Vell");
    }
    // Both section items send the same action, so the represented value is what tells the sections
    // apart. The cast throws if an item carries another type, which fails the test.
    EXPECT_EQ(std::any_cast<Name>(item(*shown, "Hide Hidden Section").representedObject), Name::hidden);
    EXPECT_EQ(std::any_cast<Name>(item(*shown, "Hide Always-Hidden Section").representedObject), Name::alwaysHidden);
    EXPECT_FALSE(item(*shown, "All Trigger Features Off").isEnabled) << "no feature is on";

    // The enabled state is settled when the menu is built, hence the new menu for the second check
    // instead of another look at the old one.
    featureFlags().setEnabledRawValues({"network"});
    EXPECT_TRUE(item(*menu(), "All Trigger Features Off").isEnabled);
}

// Recorded hotkeys give their key as the layout types it, with the modifier bits control 1, option 2, shift 4 and
// command 8; a hotkey without a combination gives no key.
TEST_F(ControlItemMenuTest, KeyEquivalentsComeFromTheRecordedHotkeys) {
    enableAlwaysHiddenSection();
    // The number is a key code, not a letter: 3 is expected as "f", 4 as "h" and 0 as "a". In the
    // recorded bits control and shift are 1 + 4 = 5, which must come out as the two matching event
    // flags.
    hotkeys.hotkey(HotkeyAction::searchMenuBarItems)->setKeyCombination(KeyCombination{{3}, Modifiers::control | Modifiers::shift});
    hotkeys.hotkey(HotkeyAction::toggleHiddenSection)
        ->setKeyCombination(KeyCombination{{4}, Modifiers::control | Modifiers::option | Modifiers::shift | Modifiers::command});
    hotkeys.hotkey(HotkeyAction::toggleAlwaysHiddenSection)->setKeyCombination(std::nullopt);
    const std::shared_ptr<Menu> shown = menu();

    const MenuItem& search = item(*shown, "Search Menu Bar Items");
    EXPECT_EQ(search.keyEquivalent, "f");
    EXPECT_EQ(search.keyEquivalentModifierMask, EventFlags::control | EventFlags::shift);
    const MenuItem& hidden = item(*shown, "Show Hidden Section");
    EXPECT_EQ(hidden.keyEquivalent, "h");
    EXPECT_EQ(hidden.keyEquivalentModifierMask,
              EventFlags::control | EventFlags::option | EventFlags::shift | EventFlags::command);
    EXPECT_EQ(item(*shown, "Show Always-Hidden Section").keyEquivalent, "");

    // Key code 0 is a real key and must not be taken for a missing combination. With no modifiers
    // recorded the mask is empty too, not the command that items without a key carry.
    hotkeys.hotkey(HotkeyAction::toggleHiddenSection)->setKeyCombination(KeyCombination{{0}, {}});
    const std::shared_ptr<Menu> again = menu();
    const MenuItem& bare = item(*again, "Show Hidden Section");
    EXPECT_EQ(bare.keyEquivalent, "a");
    EXPECT_EQ(bare.keyEquivalentModifierMask, EventFlags{});
}

TEST_F(ControlItemMenuTest, TheProfilesSubmenuMarksTheActiveProfile) {
    profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
    // With no active profile the comparison of an id with the empty optional is false for both
    // items, so both are off. With Home active exactly one is on.
    for (const std::optional<UUID>& active : {std::optional<UUID>(), std::optional<UUID>(kHome)}) {
        SCOPED_TRACE(active ? "Home active" : "none active");
        profileManager.activeProfileID.set(active);
        // The menu itself is a temporary that ends with this statement; copying the shared pointer
        // keeps the submenu alive for the checks below.
        const std::shared_ptr<Menu> submenu = item(*menu(), "Profiles").submenu;
        ASSERT_NE(submenu, nullptr);
        ASSERT_EQ(submenu->items.size(), 2u);
        for (const MenuItem& profile : submenu->items) {
            const UUID id = std::any_cast<UUID>(profile.representedObject);
            EXPECT_EQ(profile.title, id == kWork ? "Work" : "Home");
            EXPECT_EQ(profile.action, "applyProfileFromMenu:");
            EXPECT_EQ(profile.target, &controlItem(Name::visible));
            EXPECT_EQ(profile.keyEquivalent, "");
            EXPECT_EQ(profile.state, id == active ? ControlStateValue::on : ControlStateValue::off);
        }
        // Work was set first. Sorting by title would put Home in front, so this tells the two
        // orders apart.
        EXPECT_EQ(submenu->items.front().title, "Work") << "in the manager's order";
    }
}

// The person picks items of the menu one opening at a time; each reaches its service.
class ControlItemMenuActionTest : public ControlItemMenuTest {
protected:
    ControlItemMenuActionTest() {
        Application::shared().setDelegate(&delegate);
        // The factory has to be in place before start(), so that the manager gets the recording
        // updater. The manager owns it; the raw pointer is kept to read its counters.
        appState->updatesManager().setUpdaterFactory([this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<test::RecordingUpdater>();
            updater = made.get();
            return made;
        });
        appState->updatesManager().start();
    }
    // The application object is shared between tests and holds a plain pointer, while the delegate
    // member is destroyed right after this body.
    ~ControlItemMenuActionTest() override { Application::shared().setDelegate(nullptr); }

    // Opens the menu once, answered with what the driver was told.
    void open() {
        // Each opening uses up one queued answer. An action may finish on a later turn of the run
        // loop, so the results are read after settling.
        menu()->popUp({});
        settle();
    }

    MenuDriver driver;
    AppDelegate delegate{appState, {platform.workspace(), platform.windowServer(), platform.screens(), platform.distributedNotifications(), notifications, platform.host()}, &defaults};
    std::vector<ZelWindowIdentifier> windowRequests;
    test::RecordingUpdater* updater = nullptr;
    int relaunches = 0;
    // Declared after the vector and the counter that the sinks write to. Members are destroyed in
    // reverse, so both subscriptions end while their targets still exist.
    Subscription windowRequestsSubscription =
        appState->windowRequests().sink([this](ZelWindowIdentifier window) { windowRequests.push_back(window); });
    Subscription relaunchSubscription = appState->relaunchRequests().sink([this](RelaunchRequest) { ++relaunches; });
};

TEST_F(ControlItemMenuActionTest, SectionItemsToggleTheirSection) {
    driver.choose({"Show Hidden Section"});
    open();
    EXPECT_FALSE(section(Name::hidden).isHidden());
    // The hiding state is kept by the hidden section's own control item, the divider, not by the
    // visible item whose menu was used.
    EXPECT_EQ(controlItem(Name::hidden).state.get(), ControlItem::HidingState::showSection);
    EXPECT_TRUE(section(Name::alwaysHidden).isHidden());

    driver.choose({"Hide Hidden Section"});
    open();
    // The visible section also reports itself hidden once the hidden one is closed, so all three
    // are expected to agree.
    for (const Name name : {Name::visible, Name::hidden, Name::alwaysHidden}) EXPECT_TRUE(section(name).isHidden());
    EXPECT_EQ(controlItem(Name::hidden).state.get(), ControlItem::HidingState::hideSection);
}

TEST_F(ControlItemMenuActionTest, TheOtherItemsReachTheirServices) {
    test::offscreenApplication();  // the search panel is a Qt window
    featureFlags().setShowsAllOffInMenuBarMenu(true);
    // Some feature has to be on, as the all-off item is disabled otherwise and could not be
    // picked.
    featureFlags().setEnabledRawValues({"network", "vpn"});
    for (const char* title : {"Search Menu Bar Items", "All Trigger Features Off", "Check for Updates…", "Support Vell…",
                              "Vell Settings…"}) {
        driver.choose({title});
    }
    driver.chooseHoldingOption({"Restart Vell"});
    driver.chooseHoldingOption({"Restart Vell"});
    // Five single picks and two restarts make seven queued answers, one for each opening. A pick
    // added above needs this number raised.
    for (int opening = 0; opening < 7; ++opening) open();

    EXPECT_TRUE(appState->menuBarManager()->searchPanel().isShown.get());
    EXPECT_TRUE(featureFlags().enabledRawValues().empty());
    EXPECT_EQ(defaults.arrayValue("TriggerFeatureFlags"), PlistArray{});
    EXPECT_EQ(updater->userInitiatedChecks, 1);
    EXPECT_THAT(world.openedURLs(), ElementsAre(::testing::Field(&sim::World::OpenedURL::url, "https://example.com/donate")));
    EXPECT_THAT(windowRequests, ElementsAre(ZelWindowIdentifier::settings));
    EXPECT_EQ(relaunches, 1) << "a restart under way is not started again";
}

TEST_F(ControlItemMenuActionTest, QuitTellsTheSystemTheApplicationQuits) {
    // Makes sure the process is there to begin with; without this the null check at the end would
    // also pass if it had never been running.
    ASSERT_NE(world.process(vellPid()), nullptr);
    driver.choose({"Quit Vell"});
    open();
    EXPECT_EQ(world.process(vellPid()), nullptr);
}

TEST_F(ControlItemMenuActionTest, AProfileIsAppliedFromItsFileOnlyWhenItIsNotActiveAndNoLayoutIsBeingApplied) {
    profileManager.profiles.set({{kWork, "Work"}, {kHome, "Home"}});
    profileManager.activeProfileID.set(kHome);
    writeProfile(kWork, R"({"id": "6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8", "name": "Work", "unknown": [1]})");
    // Home gets a file as well, so that picking it does nothing because it is active and not
    // because there was nothing to read.
    writeProfile(kHome, R"({"name": "Home"})");

    driver.choose({"Profiles", "Home"});
    open();
    EXPECT_TRUE(profileManager.applied.empty()) << "already active";

    // Stands in for a layout that takes long: the task stays unfinished until it is cancelled
    // below. The lambda captures nothing, so the coroutine does not depend on the closure, which
    // is destroyed at the end of this statement.
    profileManager.layoutTask = startTask(RunLoop::main(), []() -> Task<void> {
        co_await vell::sleep(std::chrono::hours(1));
    }());
    driver.choose({"Profiles", "Work"});
    open();
    EXPECT_TRUE(profileManager.applied.empty()) << "another profile's layout is being applied";
    profileManager.layoutTask.cancel();
    // The cancelled task needs a turn of the run loop to end. After that the same pick that was
    // refused goes through.
    settle();

    driver.choose({"Profiles", "Work"});
    open();
    // Exactly one: the pick refused during the other layout is dropped, not kept for later. The
    // assertion also guards front(), which must not be called on an empty list.
    ASSERT_EQ(profileManager.applied.size(), 1u);
    const auto& apply = profileManager.applied.front();
    EXPECT_EQ(apply.id, kWork);
    EXPECT_EQ(apply.previousProfileID, kHome);
    EXPECT_EQ(apply.activeProfileID, kWork) << "marked active before it is applied";
    EXPECT_FALSE(apply.afterSectionSort);
    EXPECT_EQ(profileManager.activeProfileID.get(), kWork);
}

TEST_F(ControlItemMenuActionTest, AProfileFileThatCannotBeReadOrDecodedAppliesNothing) {
    profileManager.profiles.set({{kWork, "Work"}});
    // The profile is not active and no layout runs, so the file is the one reason left to refuse.
    // The last case is well-formed JSON with 100 balanced brackets, so its depth is what is
    // refused.
    const struct {
        const char* what;
        std::optional<std::string> contents;
    } cases[] = {
        {"no file", std::nullopt},
        {"not JSON", "{"},
        {"not an object", "[]"},
        {"an id that is no UUID", R"({"id": "work"})"},
        {"a name that is no text", R"({"name": 7})"},
        {"nested too deep", R"({"name": "Work", "x": )" + std::string(100, '[') + std::string(100, ']') + "}"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Clears what the previous case wrote, so that each reads its own file or none. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(profileManager.profileFile(kWork));
        if (testCase.contents) writeProfile(kWork, *testCase.contents);
        driver.choose({"Profiles", "Work"});
        open();
        EXPECT_TRUE(profileManager.applied.empty());
        // A successful pick marks the profile active before applying it, so a failed one must stop
        // ahead of that step and leave no profile active.
        EXPECT_EQ(profileManager.activeProfileID.get(), std::nullopt);
    }
}

// Senders that carry the wrong thing do nothing and report nothing.
TEST_F(ControlItemMenuActionTest, ActionsWithTheWrongRepresentedValueDoNothing) {
    ControlItem& visible = controlItem(Name::visible);
    const MenuItem wrongType{.representedObject = std::string("hidden")};
    // True means that the action is known, even when its value is of no use: here a text where a
    // section name is expected, then no value, then a text where an id is expected. False is the
    // answer to an unknown action.
    EXPECT_TRUE(visible.tryToPerform("toggleMenuBarSectionFor:", wrongType));
    EXPECT_TRUE(visible.tryToPerform("toggleMenuBarSectionFor:", MenuItem{}));
    EXPECT_TRUE(visible.tryToPerform("applyProfileFromMenu:", wrongType));
    EXPECT_FALSE(visible.tryToPerform("noSuchAction", wrongType));
    settle();
    EXPECT_TRUE(section(Name::hidden).isHidden());
    EXPECT_TRUE(profileManager.applied.empty());
}

// A build without a valid donation address leaves the item doing nothing rather than stopping the program.
TEST_F(ControlItemMenuActionTest, WithoutADonationAddressSupportOpensNothing) {
    // The bundle, the constants and the control item are declared in the order they build on each
    // other, so they are destroyed in reverse and none outlives what it was made from.
    const test::ResourceBundle bundleWithoutAddresses;
    const Constants noAddresses(bundleWithoutAddresses.bundle());
    ControlItem visible(ControlItem::Identifier::visible,
                        {platform.statusBar(), platform.statusItemDefaults(), platform.screens(), general, advanced,
                         hotkeys, featureFlags(), Bridging(platform.windowServer()), platform.workspace(),
                         platform.keyboard(), noAddresses, "Vell", *appState},
                        sections());
    // Sent straight to this item, because the menu of the fixture belongs to another control item,
    // which has the usual constants.
    EXPECT_TRUE(visible.tryToPerform("openDonateURL", MenuItem{}));
    settle();
    EXPECT_TRUE(world.openedURLs().empty());
}

}  // namespace
}  // namespace vell
