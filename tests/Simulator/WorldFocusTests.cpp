/*
 * Drives the simulated Mac through its control calls and checks the state the world keeps against
 * what the application sees through `platform`. Changes reach subscribers through the loop, so the
 * tests settle after a call before they look at what was heard. Calls with arguments that make no
 * sense must be refused.
 */
#include "Platform/Intents/FocusFilters.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/Screens/Screens.h"
#include "Simulator/Protocol/CallNames.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

const FocusFilterEntity kWorkEntity{"6F9619FF-8B86-D011-B42D-00C04FC964FF", "Work"};

// The person's Focus and the application's filter: what each change performs, and what the filter's current value
// is after it.
class WorldFocusTest : public test::SimulatedMacTest {
protected:
    // A failed call ends this helper through ASSERT_TRUE but not the test that called it, and the
    // loop is then not settled.
    void setFocus(json args) {
        const Reply reply = vell.call(callNames::control::setFocus, std::move(args));
        ASSERT_TRUE(reply.ok()) << reply.message;
        settle();
    }
    // Folds three outcomes into one string for comparison: the profile's name, `no profile` when
    // the filter is held without one, and `unavailable` when reading the current value throws.
    std::string currentFilter() {
        try {
            const FocusFilterValue value = platform.focusFilters().current();
            return value.profile ? value.profile->name : "no profile";
        } catch (const FocusFilterUnavailable&) {
            return "unavailable";
        }
    }

    std::vector<FocusFilterValue> performed;
    // Declared after `performed`, so the list exists before the sink can write to it and is
    // destroyed after the subscription.
    Subscription performing =
        platform.focusFilters().performRequests().sink([this](const FocusFilterValue& value) { performed.push_back(value); });
};

TEST_F(WorldFocusTest, EachFocusHoldingTheFilterPerformsItAndItsEndPerformsItWithNone) {
    const json work = {{"profile", {{"id", kWorkEntity.id}, {"name", kWorkEntity.name}}}};
    setFocus({{"on", true}, {"filter", work}});
    EXPECT_THAT(performed, IsEmpty()) << "the application has not offered its filter yet";
    EXPECT_EQ(currentFilter(), "Work");
    // The Focus is already on with its filter here. Anything this registration performs is dropped
    // by the clear at the start of the first step, so the steps check just their own changes.
    platform.focusFilters().registerFilter();
    settle();

    // In `performs`, `{}` expects no request, `{{}}` expects one request whose value has no
    // profile, and `{{kWorkEntity}}` one that carries Work. So ending the Sleep Focus, which held
    // no filter, performs nothing, while ending the last one performs a value without a profile.
    const struct {
        const char* change;
        json args;
        std::vector<FocusFilterValue> performs;
        std::string current;
    } steps[] = {
        {"a Focus holding the filter with Work", {{"on", true}, {"mode", "Work"}, {"filter", work}}, {{kWorkEntity}}, "Work"},
        {"a Focus without the filter takes its place", {{"on", true}, {"mode", "Sleep"}}, {{}}, "unavailable"},
        {"that Focus ends", {{"on", false}}, {}, "unavailable"},
        {"a Focus holding the filter without a profile", {{"on", true}, {"filter", {{"profile", nullptr}}}}, {{}},
         "no profile"},
        {"that Focus ends", {{"on", false}}, {{}}, "unavailable"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        performed.clear();
        setFocus(step.args);
        EXPECT_EQ(performed, step.performs);
        EXPECT_EQ(currentFilter(), step.current);
    }
    EXPECT_EQ(world.focus().active(), std::nullopt);
}

// A bare string and an object with a numeric id and no name are both refused, and neither call
// turns a Focus on.
TEST_F(WorldFocusTest, AFilterProfileThatIsNoEntityIsRefused) {
    EXPECT_FALSE(vell.call(callNames::control::setFocus, {{"on", true}, {"filter", {{"profile", "Work"}}}}).ok());
    EXPECT_FALSE(vell.call(callNames::control::setFocus, {{"on", true}, {"filter", {{"profile", {{"id", 1}}}}}}).ok());
    EXPECT_EQ(world.focus().active(), std::nullopt);
}

TEST_F(WorldFocusTest, ThePersonMovingToAnotherMenuBarChangesTheScreenParameters) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    // Lets the notices of the attachment itself run out before the subscription, so the count
    // holds just the change of menu bar.
    settle();
    int changes = 0;
    const Subscription heard = platform.screens().parameterChanges().sink([&](const auto&) { ++changes; });
    ASSERT_TRUE(vell.call(callNames::control::setActiveMenuBarDisplay, {{"display", external}}).ok());
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(world.activeMenuBarDisplay(), external);
    const Reply displays = vell.call(callNames::control::displays, json::object());
    ASSERT_EQ(displays.result.size(), 2u);
    EXPECT_EQ(displays.result[0].at("active"), false);
    EXPECT_EQ(displays.result[1].at("active"), true);
    EXPECT_FALSE(vell.call(callNames::control::setActiveMenuBarDisplay, {{"display", 99}}).ok());
}

TEST_F(WorldFocusTest, TheSpacesOfADisplayAreListedInItsOrderWithTheCurrentOne) {
    const SpaceID second = world.addSpace(builtIn, SpaceKind::ordinary);
    world.switchSpace(builtIn, second);
    const Reply spaces = vell.call(callNames::control::spaces, {{"display", builtIn}});
    ASSERT_EQ(spaces.result.size(), 2u);
    EXPECT_EQ(spaces.result[0].at("uuid"), "") << "a display's first Space has none";
    EXPECT_EQ(spaces.result[0].at("current"), false);
    // Positions in the list count from 0 but `index` counts from 1, so the second Space reports 2.
    EXPECT_EQ(spaces.result[1].at("index"), 2);
    EXPECT_EQ(spaces.result[1].at("space"), second);
    EXPECT_EQ(spaces.result[1].at("current"), true);
    EXPECT_NE(spaces.result[1].at("uuid"), "");
}

TEST_F(WorldFocusTest, ADistributedNotificationOfAnotherProcessReachesTheListeners) {
    std::vector<Notification> heard;
    const Subscription listening = platform.distributedNotifications().notifications("com.example.ping").sink(
        [&](const Notification& notification) { heard.push_back(notification); });
    ASSERT_TRUE(vell.call(callNames::control::postDistributedNotification, {{"name", "com.example.ping"}}).ok());
    settle();
    EXPECT_THAT(heard, ElementsAre(Notification{"com.example.ping", {}}));
    // The control call names no sending process, and the world records 0 as the sender.
    EXPECT_EQ(world.distributedNotifications().back().sender, 0);
}

}  // namespace
}  // namespace vell::sim
