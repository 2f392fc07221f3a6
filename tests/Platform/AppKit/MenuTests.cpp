/*
 * Checks what a menu shows, where a chosen item's action goes, how key equivalents reach the main
 * menu, and which run loop work waits while a menu is open. A test queues a person's answers on
 * the driver, opens the menu with `popUp`, then reads what the responders recorded. The delegate,
 * the main menu and the installed presenter belong to the whole process, so whatever sets one to a
 * local object has to clear it before that object dies. The last test replaces the driver with a
 * presenter that runs the loop in the middle of tracking.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Responder.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/VirtualTime.h"
#include "tests/Support/MenuDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <algorithm>

namespace vell {
namespace {

using ::testing::ElementsAre;
using test::MenuDriver;

// An object that answers the actions it was made with and records each, with the sender's represented text.
class RecordingResponder final : public Responder {
public:
    explicit RecordingResponder(std::vector<std::string> answers) : answers_(std::move(answers)) {}

    bool tryToPerform(std::string_view action, const MenuItem& sender) override {
        // A refusal leaves no record, so `performed` holds just the actions this responder
        // accepted.
        if (std::find(answers_.begin(), answers_.end(), action) == answers_.end()) return false;
        // The pointer form of `any_cast` gives null for an empty value or another type instead of
        // throwing. The type must match exactly, which is why the fixture wraps its texts in
        // `std::string`: "toggle" with "hidden" is recorded as "toggle hidden", while "restart"
        // with no object stays "restart".
        const auto* text = std::any_cast<std::string>(&sender.representedObject);
        performed.push_back(std::string(action) + (text ? " " + *text : ""));
        return true;
    }

    std::vector<std::string> performed;

private:
    std::vector<std::string> answers_;
};

// It has no target, so in the fixture its action falls through to the delegate.
MenuItem quitItem() { return {.title = "Quit", .action = "terminate:", .keyEquivalent = "q"}; }

// The alternate flag is not enough by itself. The item pairs up when it directly follows a primary
// with the same key whose modifiers differ by Option alone, as it does after `quitItem`.
MenuItem restartItem() {
    return {.title = "Restart", .action = "restart", .keyEquivalent = "q",
            .keyEquivalentModifierMask = EventFlags::command | EventFlags::option, .isAlternate = true};
}

TEST(MenuTest, AnAlternateTakesThePlaceOfItsPrimaryOnlyWhileOptionIsHeld) {
    Menu menu;
    menu.addItem({.title = "Settings", .action = "open", .keyEquivalent = ","});
    menu.addItem(MenuItem::separator());
    menu.addItem(quitItem());
    menu.addItem(restartItem());

    EXPECT_THAT(MenuDriver::titlesShown(menu), ElementsAre("Settings", "-", "Quit"));
    EXPECT_THAT(MenuDriver::titlesShown(menu, true), ElementsAre("Settings", "-", "Restart"));
}

// In each case "Restart" is the last item, so as an ordinary item it must end the list with Option
// up and with Option down. In the last case the first "Restart" pairs with "Quit"; the second
// follows an alternate rather than a primary, so it stays visible either way.
TEST(MenuTest, AnAlternateThatMatchesNoPrimaryIsAnOrdinaryItem) {
    const struct {
        const char* what;
        std::vector<MenuItem> items;
    } cases[] = {
        {"first item", {restartItem()}},
        {"after a separator", {MenuItem::separator(), restartItem()}},
        {"another key", {{.title = "Quit", .action = "terminate:", .keyEquivalent = "w"}, restartItem()}},
        {"modifiers not Option apart",
         {{.title = "Quit", .action = "terminate:", .keyEquivalent = "q", .keyEquivalentModifierMask = EventFlags::shift},
          restartItem()}},
        {"after another alternate", {quitItem(), restartItem(), restartItem()}},
    };
    for (const auto& [what, items] : cases) {
        Menu menu;
        menu.items = items;
        EXPECT_EQ(MenuDriver::titlesShown(menu).back(), "Restart") << what;
        EXPECT_EQ(MenuDriver::titlesShown(menu, true).back(), "Restart") << what;
    }
}

class MenuActionTest : public ::testing::Test {
protected:
    // The two responders answer different actions, so the list an action lands in tells which
    // route it took. Both are declared before `menu`, whose items keep plain pointers to `target`,
    // and so outlive it.
    RecordingResponder target{{"toggle", "restart"}};
    RecordingResponder delegate{{"terminate:", "openSettingsWindow"}};
    MenuDriver driver;
    Menu menu{"Vell"};

    MenuActionTest() {
        Application::shared().setDelegate(&delegate);
        menu.addItem({.title = "Settings", .action = "openSettingsWindow"});
        menu.addItem({.title = "Hidden", .action = "toggle", .target = &target, .representedObject = std::string("hidden")});
        // Disabled but otherwise complete, so the disabled state is the one thing that can stop it
        // from being chosen.
        menu.addItem({.title = "Off", .action = "toggle", .target = &target, .isEnabled = false});
        auto profiles = std::make_shared<Menu>();
        profiles->addItem({.title = "Work", .action = "toggle", .target = &target, .representedObject = std::string("work"),
                           .state = ControlStateValue::on});
        menu.addItem({.title = "Profiles", .submenu = profiles});
        menu.addItem(quitItem());
        // `addItem` returns the stored item, so the target is set on the menu's own copy. "Quit"
        // beside it keeps no target, which sends the two halves of the pair to different
        // responders.
        menu.addItem(restartItem()).target = &target;
    }
    // The body runs before the members are destroyed, so the shared application lets go of
    // `delegate` while it still exists.
    ~MenuActionTest() override { Application::shared().setDelegate(nullptr); }
};

TEST_F(MenuActionTest, TheChosenItemsActionReachesItsTargetOrElseTheDelegate) {
    // Answers are used in the order queued, one for each opening, so these five calls match the
    // five `popUp` calls below. A path such as "Profiles", "Work" is one answer, and going into
    // the submenu does not count as another menu shown.
    driver.choose({"Hidden"});
    driver.choose({"Profiles", "Work"});
    driver.chooseHoldingOption({"Restart"});
    driver.choose({"Quit"});
    driver.choose({"Settings"});

    for (int opening = 0; opening < 5; ++opening) EXPECT_TRUE(menu.popUp({10, 20}));

    EXPECT_THAT(target.performed, ElementsAre("toggle hidden", "toggle work", "restart"));
    EXPECT_THAT(delegate.performed, ElementsAre("terminate:", "openSettingsWindow"));
    EXPECT_EQ(driver.shownAt().front(), (Point{10, 20}));
    EXPECT_EQ(driver.shownMenus().size(), 5u);
}

TEST_F(MenuActionTest, ADismissedMenuOrOneWithNoPresenterOrNoOneToAnswerSendsNothing) {
    // One answer is queued for two openings. The first uses up the dismissal, and the second finds
    // nothing left, which the driver counts as unanswered.
    driver.dismiss();
    EXPECT_FALSE(menu.popUp({}));
    EXPECT_FALSE(menu.popUp({})) << "no answer left";
    EXPECT_EQ(driver.unansweredMenus(), 1);

    // `popUp` reports whether an item was chosen, not whether anyone performed its action, so it
    // still returns true here.
    Application::shared().setDelegate(nullptr);
    driver.choose({"Quit"});
    EXPECT_TRUE(menu.popUp({})) << "chosen, though nobody answers";
    {
        MenuDriver inner;
        // Without a presenter there is nobody to choose, so `popUp` returns false and sends
        // nothing.
        MenuPresenter::install(nullptr);
        EXPECT_FALSE(menu.popUp({}));
    }
    EXPECT_TRUE(target.performed.empty());
    EXPECT_TRUE(delegate.performed.empty());
}

// The application's main menu takes the key presses that type an item's key equivalent with exactly its modifiers, in
// a submenu too, and sends the item's action to its target, else to the first responder (the key window), else to
// the delegate; any other press is left to the key window.
TEST_F(MenuActionTest, AKeyPressTypingAnItemsKeyEquivalentChoosesTheMainMenusItem) {
    RecordingResponder keyWindow{{"performClose:"}};
    // These items must be added before the menu is copied into the main menu below, because the
    // copy does not see later changes to `menu`.
    menu.addItem({.title = "Close", .action = "performClose:", .keyEquivalent = "w"});
    menu.addItem({.title = "Minimise", .action = "performMiniaturize:", .keyEquivalent = "m", .isEnabled = false});
    auto main = std::make_shared<Menu>();
    main->addItem({.title = "Vell", .submenu = std::make_shared<Menu>(menu)});
    Application::shared().setMainMenu(main);
    // `keyWindow` is handed in as the first responder on each press, so it is asked about an
    // action before the delegate is.
    const auto press = [&](std::string typed, EventFlags modifiers, EventType type = EventType::keyDown) {
        Event key(type, {}, modifiers);
        key.setUnicodeString(std::move(typed));
        return Application::shared().performKeyEquivalent(key, &keyWindow);
    };
    // The three presses taken end in three places: "performClose:" at the key window, "terminate:"
    // at the delegate since the key window does not answer it, and "restart" at its own target.
    // Command-Option-Q finds the alternate although the menu shows "Quit" until Option is held.
    // Command-Shift-W is refused because of the extra modifier.
    const struct {
        const char* what;
        std::string typed;
        EventFlags modifiers;
        bool taken;
    } presses[] = {
        {"Command-W", "w", EventFlags::command, true},
        {"Command-Q", "q", EventFlags::command, true},
        {"Command-Option-Q", "q", EventFlags::command | EventFlags::option, true},
        {"W alone", "w", {}, false},
        {"Command-Shift-W", "W", EventFlags::command | EventFlags::shift, false},
        {"a disabled item's Command-M", "m", EventFlags::command, false},
        {"Command-Z, no item's", "z", EventFlags::command, false},
    };
    for (const auto& [what, typed, modifiers, taken] : presses) EXPECT_EQ(press(typed, modifiers), taken) << what;
    EXPECT_FALSE(press("w", EventFlags::command, EventType::keyUp)) << "a release";
    EXPECT_THAT(keyWindow.performed, ElementsAre("performClose:"));
    EXPECT_THAT(delegate.performed, ElementsAre("terminate:"));
    EXPECT_THAT(target.performed, ElementsAre("restart"));

    // Clearing the main menu sets up the last case and also drops the copied items, which still
    // point to this fixture's `target`.
    Application::shared().setMainMenu(nullptr);
    EXPECT_FALSE(press("q", EventFlags::command)) << "no main menu";
}

TEST_F(MenuActionTest, TheDriverRefusesWhatAPersonCouldNotChoose) {
    // "Off" is disabled, "Restart" is hidden while Option is up, "Profiles" only opens a submenu,
    // "Home" is not in that submenu, and "Nothing" is in no menu.
    for (const std::vector<std::string>& titles :
         std::vector<std::vector<std::string>>{{"Off"}, {"Restart"}, {"Profiles"}, {"Profiles", "Home"}, {"Nothing"}}) {
        SCOPED_TRACE(titles.back());
        driver.choose(titles);
        // The macro wants exactly one failure, and that one comes from the driver. The inner
        // expectation must therefore hold: if `popUp` returned true, there would be a second
        // failure.
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(menu.popUp({})), "");
    }
    EXPECT_TRUE(target.performed.empty());
}

// A person at an open menu while the loop keeps running underneath, as it does inside a real menu: each opening
// runs the loop's ready work, then chooses the first item.
class LoopRunningPresenter final : public MenuPresenter {
public:
    LoopRunningPresenter(RunLoop& loop, std::vector<std::string>& seen) : loop_(loop), seen_(seen) {
        MenuPresenter::install(this);
    }
    ~LoopRunningPresenter() override { MenuPresenter::install(nullptr); }

    // The returned pointer refers to an item inside the caller's menu, so that menu must stay
    // unchanged until the action has been sent. `front()` also needs a menu with at least one
    // item.
    const MenuItem* track(const Menu& menu, Point /*location*/) override {
        seen_.push_back(loop_.isTracking() ? "open, tracking" : "open, not tracking");
        loop_.runUntilIdle();
        return &menu.items.front();
    }

private:
    RunLoop& loop_;
    std::vector<std::string>& seen_;
};

TEST(MenuTrackingTest, AnOpenMenuAndItsActionHoldTheLoopsDefaultModeWorkUntilTheMenuIsDone) {
    VirtualTime time;
    RunLoop loop;
    std::vector<std::string> seen;
    LoopRunningPresenter presenter(loop, seen);
    // The action runs while the loop is still tracking, so the block it posts has to wait as well.
    // That block uses `this`, which holds because the target lives until after the final run of
    // the loop.
    struct ActionTarget final : Responder {
        RunLoop& loop;
        std::vector<std::string>& seen;
        ActionTarget(RunLoop& loop, std::vector<std::string>& seen) : loop(loop), seen(seen) {}
        bool tryToPerform(std::string_view, const MenuItem&) override {
            seen.push_back(loop.isTracking() ? "action, tracking" : "action, not tracking");
            loop.post([this] { seen.push_back("default-mode block"); }, RunLoopMode::defaultMode);
            return true;
        }
    } target(loop, seen);
    Menu menu;
    menu.addItem({.title = "Quit", .action = "quit", .target = &target});
    // Both blocks are queued before the menu opens. The one posted without a mode runs during
    // tracking, while the default-mode one is passed over although it was queued first.
    loop.post([&] { seen.push_back("default-mode block before"); }, RunLoopMode::defaultMode);
    loop.post([&] { seen.push_back("common block"); });

    EXPECT_TRUE(menu.popUp({}));
    EXPECT_FALSE(loop.isTracking());
    EXPECT_THAT(seen, ElementsAre("open, tracking", "common block", "action, tracking"));

    // With tracking over, the held blocks run in the order they were posted: the one from before
    // the menu, then the one from the action.
    time.runUntilIdle();
    EXPECT_THAT(seen, ElementsAre("open, tracking", "common block", "action, tracking", "default-mode block before",
                                  "default-mode block"));
}

}  // namespace
}  // namespace vell
