#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/MenuPresenter.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Vocabulary/RehideStrategy.h"
#include "Vell/ZelBar/ZelBar.h"
#include "tests/Vell/Input/HIDEventManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using GuardState = HIDEventManager::GuardMouseUpState;

// The person clicking in the MacBook's menu bar with the always-hidden section switched on: a click of the empty
// stretch left of the notch shows the hidden section.
class ShowOnClickTest : public MenuBarPointerTest {
protected:
    ShowOnClickTest() {
        advanced.enableAlwaysHiddenSection.set(true);
        settle();
    }

    void clickAt(Point location, EventFlags modifiers = {}) {
        world.click(location, MouseButton::left, 1, modifiers);
        settle();
    }
    MenuBarSection& section(MenuBarSectionName name) const { return *managers->menuBarManager()->section(name); }
    bool isShown(MenuBarSectionName name) const { return !section(name).isHidden(); }
    // The end of the double-click interval after the last click.
    void waitOutDoubleClick() {
        time.advance(600ms);
        settle();
    }

    GeneralSettings& general = managers->settings().general();
    static constexpr Point kNearEmptyStretch{kEmptyStretch.x + 10, kEmptyStretch.y};
};

TEST_F(ShowOnClickTest, AClickInEmptySpaceShowsTheHiddenSectionAndTheNextOneHidesIt) {
    ASSERT_TRUE(section(MenuBarSectionName::alwaysHidden).isEnabled());
    clickAt(kEmptyStretch);
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden));
    EXPECT_FALSE(isShown(MenuBarSectionName::alwaysHidden));
    EXPECT_TRUE(hid.isShowOnClickGuardArmed()) << "the click is about to show the hidden section";

    waitOutDoubleClick();
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());
    clickAt(kEmptyStretch);
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
    EXPECT_FALSE(hid.isShowOnClickGuardArmed()) << "a click that hides arms nothing";
}

TEST_F(ShowOnClickTest, ADoubleClickShowsTheAlwaysHiddenSectionAndTheGuardSwallowsItsSecondClick) {
    clickAt(kEmptyStretch);
    clickAt(kEmptyStretch);
    EXPECT_TRUE(isShown(MenuBarSectionName::alwaysHidden));
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden)) << "the second click never reached show on click to hide it";
    EXPECT_FALSE(hid.isShowOnClickGuardArmed()) << "disarmed by the swallowed release";
    EXPECT_EQ(hid.guardMouseUpState(), GuardState::idle);
}

TEST_F(ShowOnClickTest, ASlowSecondClickInsideTheGuardIsSwallowedAndTheGuardLastsItsInterval) {
    clickAt(kEmptyStretch);
    const auto region = hid.showOnClickGuardRegion();
    ASSERT_TRUE(region);
    EXPECT_DOUBLE_EQ(region->width(), 74) << "twice the 37-point menu bar";
    EXPECT_DOUBLE_EQ(region->height(), 43);
    EXPECT_DOUBLE_EQ(region->midX(), kEmptyStretch.x);

    clickAt(kNearEmptyStretch);  // too far off for a double click, inside the guard
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden)) << "swallowed, so not toggled back";
    EXPECT_FALSE(isShown(MenuBarSectionName::alwaysHidden));
    EXPECT_TRUE(hid.isShowOnClickGuardArmed());
    EXPECT_EQ(hid.guardMouseUpState(), GuardState::idle) << "its release was swallowed too";

    waitOutDoubleClick();
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());
}

TEST_F(ShowOnClickTest, AClickOutsideTheGuardIsANewClick) {
    clickAt(kEmptyStretch);
    clickAt({kEmptyStretch.x + 45, kEmptyStretch.y});  // right of the guard, left of the notch
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
}

// The guard's interval ends while the button is held after a swallowed press: the release is still swallowed,
// and only then is the guard's tap switched off.
TEST_F(ShowOnClickTest, AReleaseOwedWhenTheGuardEndsIsStillSwallowed) {
    clickAt(kEmptyStretch);
    world.post(Event::mouse(EventType::leftMouseDown, kNearEmptyStretch, MouseButton::left), sim::TapLocation::session(),
               sim::InputOrigin::user);
    settle();
    EXPECT_EQ(hid.guardMouseUpState(), GuardState::swallowing);
    waitOutDoubleClick();
    EXPECT_EQ(hid.guardMouseUpState(), GuardState::swallowingThenDisarm);
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());

    world.post(Event::mouse(EventType::leftMouseUp, kNearEmptyStretch, MouseButton::left), sim::TapLocation::session(),
               sim::InputOrigin::user);
    settle();
    EXPECT_EQ(hid.guardMouseUpState(), GuardState::idle);
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden));
}

TEST_F(ShowOnClickTest, ModifiersAndSettingsDecideWhatAClickDoes) {
    struct Case {
        const char* what;
        std::function<void()> set;
        EventFlags modifiers;
        bool hiddenShown;
        bool alwaysHiddenShown;
    };
    const std::vector<Case> cases = {
        {"an Option-click without its setting does nothing at all", [] {}, EventFlags::option, false, false},
        {"a Command-click starts the system's drag of an item", [] {}, EventFlags::command, false, false},
        {"an Option-click with its setting toggles the always-hidden section",
         [&] { advanced.useOptionClickToShowAlwaysHiddenSection.set(true); }, EventFlags::option, true, true},
        {"show on click off", [&] { general.showOnClick.set(false); }, {}, false, false},
        {"a plain click", [] {}, {}, true, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        testCase.set();
        clickAt(kEmptyStretch, testCase.modifiers);
        EXPECT_EQ(isShown(MenuBarSectionName::hidden), testCase.hiddenShown);
        EXPECT_EQ(isShown(MenuBarSectionName::alwaysHidden), testCase.alwaysHiddenShown);
        section(MenuBarSectionName::hidden).hide();
        general.showOnClick.set(true);
        advanced.useOptionClickToShowAlwaysHiddenSection.set(false);
        waitOutDoubleClick();
    }
}

TEST_F(ShowOnClickTest, WithoutShowOnDoubleClickASecondClickDoesNothing) {
    general.showOnDoubleClick.set(false);
    clickAt(kEmptyStretch);
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());
    clickAt(kEmptyStretch);
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden));
    EXPECT_FALSE(isShown(MenuBarSectionName::alwaysHidden));
}

// The system counts a click within the double-click interval of the last as its second, even when the person
// scrolled in between. Where the second click of a double click cannot show the always-hidden section, it leaves
// what the first showed, unless that was undone in between: then it is the person asking again.
TEST_F(ShowOnClickTest, ASecondClickAfterTheFirstClicksShowWasUndoneShowsTheHiddenSectionAgain) {
    struct Case {
        const char* what;
        bool alwaysHiddenSection;
        bool showOnDoubleClick;
        bool scrollAwayBetween;
    };
    const Case cases[] = {
        {"a double click without the always-hidden section", false, true, false},
        {"click, scroll away, click without the always-hidden section", false, true, true},
        {"click, scroll away, click without show on double click", true, false, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        advanced.enableAlwaysHiddenSection.set(testCase.alwaysHiddenSection);
        general.showOnDoubleClick.set(testCase.showOnDoubleClick);
        settle();
        clickAt(kEmptyStretch);
        ASSERT_TRUE(isShown(MenuBarSectionName::hidden));
        if (testCase.scrollAwayBetween) {
            world.scroll(-12, 0);
            settle();
            ASSERT_FALSE(isShown(MenuBarSectionName::hidden));
        }
        clickAt(kEmptyStretch);
        EXPECT_TRUE(isShown(MenuBarSectionName::hidden));
        EXPECT_FALSE(isShown(MenuBarSectionName::alwaysHidden));
        section(MenuBarSectionName::hidden).hide();
        waitOutDoubleClick();
    }
}

TEST_F(ShowOnClickTest, AClickWhileTheZelBarShowsTheAlwaysHiddenSectionHidesEverything) {
    ZelBar& zelBar = managers->menuBarManager()->zelBarPanel();
    zelBar.show(MenuBarSectionName::alwaysHidden, *platform.screens().mainScreen(), false);
    clickAt(kEmptyStretch);
    EXPECT_FALSE(zelBar.isPresented());
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());
}

// The person at an open menu of the application: while it tracks, they click, and the menu closes unchosen.
class ClickingWhileTracking final : public MenuPresenter {
public:
    explicit ClickingWhileTracking(std::function<void()> clicks) : clicks_(std::move(clicks)) { install(this); }
    ~ClickingWhileTracking() override { install(nullptr); }

    const MenuItem* track(const Menu&, Point) override {
        clicks_();
        return nullptr;
    }

private:
    std::function<void()> clicks_;
};

// The application's context menu opens where the person right-clicked in the bar, so its first entry lies over
// the empty stretch: choosing it, or clicking there to dismiss the menu, is the menu's click alone.
TEST_F(ShowOnClickTest, AClickThatAnOpenMenuTakesDoesNothingElse) {
    bool clicked = false;
    ClickingWhileTracking person([&] {
        clickAt(kEmptyStretch);
        clicked = true;
    });
    Menu("Vell").popUp(kEmptyStretch);
    settle();
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
    EXPECT_FALSE(hid.isShowOnClickGuardArmed());

    clickAt(kEmptyStretch);
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden)) << "with the menu closed, the bar takes the click again";
}

TEST_F(ShowOnClickTest, ClicksOverAnotherApplicationsWindowAreLeftAloneWithALine) {
    world.openWindow(owner, "Banner", makeRect(500, 0, 200, 30), {.level = windowLevels::status});
    clickAt(kEmptyStretch);
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
    EXPECT_THAT(hidLines.sinceLastLook(),
                Contains(HasSubstr("DEBUG handleShowOnClick: suppressing, cursor over foreign UI element")));
}

// A collapsed divider lies over the application menus: a click there was meant for a menu.
TEST_F(ShowOnClickTest, AMenuClickUnderACollapsedDividerIsGivenToTheMenuBarsOwnerOnceInAThirdOfASecond) {
    const Point menu = finderMenu(2);
    clickAt(menu);
    const auto postedToFinder = [&] {
        std::vector<EventType> types;
        for (const auto& posted : world.postedToProcesses()) {
            if (posted.pid == finder) types.push_back(posted.event.type());
        }
        return types;
    };
    EXPECT_THAT(postedToFinder(), ::testing::ElementsAre(EventType::leftMouseDown, EventType::leftMouseUp));
    EXPECT_EQ(world.postedToProcesses().back().event.location(), menu);
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden)) << "never a show on click";

    clickAt(menu);
    EXPECT_EQ(postedToFinder().size(), 2u) << "within 0.3 s";
    time.advance(300ms);
    clickAt(menu);
    EXPECT_EQ(postedToFinder().size(), 4u);
}

TEST_F(ShowOnClickTest, AMenuClickWithEveryDividerOpenIsTheSystemsAlone) {
    clickAt(kEmptyStretch);
    waitOutDoubleClick();
    section(MenuBarSectionName::alwaysHidden).show(false);
    settle();
    clickAt(finderMenu(2));
    EXPECT_THAT(world.postedToProcesses(), IsEmpty());
    EXPECT_TRUE(isShown(MenuBarSectionName::hidden));
}

// With the smart strategy, a click into another application's window hides the shown sections a quarter of a
// second later when that application is the Dock or the active regular one.
class SmartRehideTest : public ShowOnClickTest {
protected:
    SmartRehideTest() {
        general.autoRehide.set(true);
        general.rehideStrategy.set(RehideStrategy::smart);
        clickAt(kEmptyStretch);
        waitOutDoubleClick();
    }
    sim::Pid launchWithWindow(const std::string& bundleIdentifier, ActivationPolicy policy, const char* title) {
        const sim::Pid pid = world.launch({.bundleIdentifier = bundleIdentifier, .name = "App", .activationPolicy = policy});
        world.openWindow(pid, title ? std::optional<std::string>(title) : std::nullopt, makeRect(100, 300, 300, 200));
        return pid;
    }
    static constexpr Point kInWindow{200, 400};
};

TEST_F(SmartRehideTest, TheApplicationBehindTheClickDecides) {
    struct Case {
        const char* what;
        ActivationPolicy policy;
        bool activate;
        const char* title;
        bool hides;
    };
    const Case cases[] = {
        {"the active regular application", ActivationPolicy::regular, true, "Document", true},
        {"an inactive application", ActivationPolicy::regular, false, "Document", false},
        {"an accessory application", ActivationPolicy::accessory, true, "Panel", false},
        {"an untitled window, passed over for the desktop behind it, which is the Dock's", ActivationPolicy::regular,
         true, nullptr, true},
    };
    int launched = 0;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        ASSERT_TRUE(isShown(MenuBarSectionName::hidden));
        const sim::Pid pid = launchWithWindow("com.example.clicked" + std::to_string(++launched), testCase.policy,
                                              testCase.title);
        if (testCase.activate) {
            // The activation's own re-hide runs its course first, so that only the click decides.
            world.activate(pid);
            settle();
            time.advance(500ms);
            settle();
            if (!isShown(MenuBarSectionName::hidden)) section(MenuBarSectionName::hidden).show(false);
            settle();
        }
        clickAt(kInWindow);
        EXPECT_TRUE(isShown(MenuBarSectionName::hidden)) << "not before a quarter of a second";
        time.advance(250ms);
        settle();
        EXPECT_EQ(!isShown(MenuBarSectionName::hidden), testCase.hides);
        world.quit(pid);
        settle();
        if (!isShown(MenuBarSectionName::hidden)) section(MenuBarSectionName::hidden).show(false);
        settle();
    }
}

TEST_F(SmartRehideTest, ASwitchOfSpaceWithinTheQuarterSecondHides) {
    const sim::SpaceID other = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    clickAt({200, 400});
    world.switchSpace(builtIn, other);
    time.advance(250ms);
    settle();
    EXPECT_FALSE(isShown(MenuBarSectionName::hidden));
}

}  // namespace
}  // namespace vell::test
