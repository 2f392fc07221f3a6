/*
 * Types keys on a simulated Mac, or asks the application state for an action directly, and checks
 * what changes in the sections, the settings, the delivered notifications, the applied profiles
 * and the log. A hotkey does nothing until it has a key combination, and the profile and item
 * hotkeys also need an entry in a map keyed by the hotkey's pointer. Each test calls setUp()
 * first, and what a press or an action starts is run by settle() before anything is checked.
 */
#include "Vell/Input/Hotkey.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/App/Support/ControlItemAppFixture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace vell {
namespace {

using ::testing::ElementsAre;

// What the application state does with Vell's hotkeys on a simulated Mac, with the menu-bar manager, the settings
// and a profile manager that keeps what it applies: the state answers the presses and carries out the actions;
// the person types at the keyboard.
class AppStateHotkeysTest : public test::ControlItemAppTest {
protected:
    // Settles after the key press, so callers can check its effects at once.
    void type(std::uint32_t keyCode, EventFlags modifiers) {
        world.typeKey(keyCode, modifiers);
        settle();
    }
    // The hotkey comes without a key combination, so a test has to set one before typing. The
    // caller must keep the returned pointer, since the maps of profiles and items are filled with
    // its raw address.
    std::shared_ptr<Hotkey> made(HotkeyAction action) {
        auto hotkey = Hotkey::make(std::nullopt, action);
        hotkey->connect(appState, hotkeys.registry());
        return hotkey;
    }
    // Gives identifier and title of the notifications that are delivered at the time of the call,
    // in the order the simulated Mac lists them.
    std::vector<std::pair<std::string, std::string>> notifications() {
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& notification : world.deliveredNotifications()) {
            shown.emplace_back(notification.identifier, notification.title);
        }
        return shown;
    }
    MenuBarManager& manager() { return *appState->menuBarManager(); }
    MenuBarSection& hidden() { return *manager().section(MenuBarSectionName::hidden); }
};

TEST_F(AppStateHotkeysTest, TheSectionHotkeyShowsAsTriggeredByAHotkeyAndKeepsHoverFromShowingUntilTheHide) {
    setUp();
    hotkeys.hotkey(HotkeyAction::toggleHiddenSection)->setKeyCombination(kCommandSpace);
    ASSERT_TRUE(hidden().isHidden());

    // The same combination is typed twice: the first press shows the section and forbids showing
    // on hover, the second hides it and lifts that ban.
    type(kSpace, EventFlags::command);
    EXPECT_FALSE(hidden().isHidden());
    EXPECT_FALSE(manager().showOnHoverAllowed.get());

    type(kSpace, EventFlags::command);
    EXPECT_TRUE(hidden().isHidden());
    EXPECT_TRUE(manager().showOnHoverAllowed.get()) << "every hide allows hover again";
}

TEST_F(AppStateHotkeysTest, ToggledActionsGoBackAndForth) {
    test::offscreenApplication();  // the search panel is a Qt window
    setUp();
    // Each action is paired with a way to read the state it flips, so one loop can check all
    // three.
    const struct {
        HotkeyAction action;
        std::function<bool()> state;
    } cases[] = {
        {HotkeyAction::searchMenuBarItems, [&] { return manager().searchPanel().isShown.get(); }},
        {HotkeyAction::toggleApplicationMenus, [&] { return manager().isHidingApplicationMenus.get(); }},
        {HotkeyAction::toggleAutoRehide, [&] { return general.autoRehide.get(); }},
    };
    for (const auto& [action, state] : cases) {
        // The state is compared with its value before the action, not with a fixed one, so a case
        // holds whether its state starts on or off. The first perform must change it and the
        // second must bring it back.
        const bool before = state();
        appState->perform(action);
        settle();
        EXPECT_NE(state(), before) << rawValue(action);
        appState->perform(action);
        settle();
        EXPECT_EQ(state(), before) << rawValue(action);
    }
}

TEST_F(AppStateHotkeysTest, EachFeedbackTakesThePlaceOfTheOneBefore) {
    setUp();
    // The feedback texts below depend on this starting value: from on, the first toggle must
    // report off and the second on.
    ASSERT_TRUE(general.autoRehide.get());
    appState->perform(HotkeyAction::toggleAutoRehide);
    settle();
    EXPECT_THAT(notifications(), ElementsAre(std::pair<std::string, std::string>{"HotkeyToggleFeedback", "Automatic rehiding is off"}));
    appState->perform(HotkeyAction::toggleAutoRehide);
    settle();
    EXPECT_TRUE(general.autoRehide.get());
    // Two toggles have each posted feedback by now, yet exactly one entry is expected. Both carry
    // the identifier HotkeyToggleFeedback, and the later one has replaced the earlier.
    EXPECT_THAT(notifications(), ElementsAre(std::pair<std::string, std::string>{"HotkeyToggleFeedback", "Automatic rehiding is on"}));
    EXPECT_TRUE(world.hasRequestedNotificationAuthorization(sim::test::SimulatedMacTest::vellPid()));

    appState->perform(HotkeyAction::toggleZenMode);
    settle();
    EXPECT_THAT(notifications(), ElementsAre(std::pair<std::string, std::string>{"HotkeyToggleFeedback", "Zen mode is on"}));
    appState->perform(HotkeyAction::toggleZenMode);
    settle();
    EXPECT_THAT(notifications(), ElementsAre(std::pair<std::string, std::string>{"HotkeyToggleFeedback", "Zen mode is off"}));
}

TEST_F(AppStateHotkeysTest, AProfileHotkeySwitchesToItsProfileUnlessThatIsActiveOrALayoutIsBeingApplied) {
    setUp();
    const UUID work = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    const UUID home = *UUID::parse("11111111-2222-3333-4444-555555555555");
    // The profile exists just as a file with an id and a name, at the path the manager gives for
    // that id. Removing it further down is what makes the profile unavailable.
    std::ofstream(profileManager.profileFile(work)) << R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Work"})";
    // A different profile is active, so the later switch has a previous profile to report.
    profileManager.activeProfileID.set(home);
    auto hotkey = made(HotkeyAction::profileApply);
    hotkey->setKeyCombination(kCommandSpace);

    type(kSpace, EventFlags::command);
    EXPECT_TRUE(profileManager.applied.empty()) << "no profile is bound to the hotkey yet";

    profileManager.hotkeyProfileMap.emplace(hotkey.get(), work);
    // Stands in for a layout in progress: the task sleeps ten seconds of simulated time, and the
    // test never moves the clock, so it is still running at the next press. The lambda captures
    // nothing and takes the state as a parameter, because the coroutine outlives the lambda
    // object, while its parameters are copied into its own frame.
    profileManager.layoutTask = startTask(RunLoop::main(), [](std::weak_ptr<AppState>) -> Task<void> {
        co_await sleep(std::chrono::seconds(10));
    }(appState));
    type(kSpace, EventFlags::command);
    EXPECT_TRUE(profileManager.applied.empty()) << "a layout is being applied";
    // The cancelled task gets a chance to end before its handle is dropped, so the next press
    // finds no layout in progress.
    profileManager.layoutTask.cancel();
    settle();
    profileManager.layoutTask = {};

    type(kSpace, EventFlags::command);
    // Just the third press gets through: the first had no profile mapped and the second met the
    // running layout.
    ASSERT_EQ(profileManager.applied.size(), 1u);
    EXPECT_EQ(profileManager.applied[0].id, work);
    EXPECT_EQ(profileManager.applied[0].previousProfileID, home);
    EXPECT_EQ(profileManager.applied[0].activeProfileID, work) << "made active before it is applied";
    EXPECT_FALSE(profileManager.applied[0].afterSectionSort);

    type(kSpace, EventFlags::command);
    EXPECT_EQ(profileManager.applied.size(), 1u) << "it is the active one now";

    std::filesystem::remove(profileManager.profileFile(work));
    // Home is made active again so that the missing file is the one thing left to stop the switch.
    // Otherwise the press would be ignored because work is already active.
    profileManager.activeProfileID.set(home);
    type(kSpace, EventFlags::command);
    EXPECT_EQ(profileManager.applied.size(), 1u) << "its file is gone";
    // A profile that cannot be read must not become the active one either.
    EXPECT_EQ(profileManager.activeProfileID.get(), home);
}

TEST_F(AppStateHotkeysTest, AnItemHotkeyOpensTheItemItIsMappedTo) {
    setUp();
    // Each look returns the lines logged since the look before, so the two checks below judge one
    // press each.
    test::CategoryLogLines logged("MenuBarManager");
    auto hotkey = made(HotkeyAction::openMenuBarItem);
    hotkey->setKeyCombination(kControlOptionH);
    // Key code 4 with Control and Option is the combination set on the line above.
    type(4, EventFlags::control | EventFlags::option);
    EXPECT_TRUE(logged.sinceLastLook().empty()) << "an unmapped hotkey is ignored";

    // The identifier belongs to no running item, so the press ends in a log line. That line names
    // the identifier, which shows that the map was consulted and its entry handed on.
    manager().hotkeyItemMap.set({{hotkey.get(), "com.example.gone:status"}});
    type(4, EventFlags::control | EventFlags::option);
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("INFO Cannot open menu bar item; no live item for identifier com.example.gone:status"));
}

}  // namespace
}  // namespace vell
