#include "Platform/Events/EventSystem.h"
#include "Platform/PlatformBinding.h"
#include "Vell/Input/EventTap.h"
#include "Vell/Input/HIDEventManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Taps on the session of a simulated Mac, each noting the events its callback saw.
class EventTapTest : public sim::test::SimulatedMacTest {
protected:
    std::unique_ptr<EventTap> sessionTap(const std::string& label, EventTapOptions options = EventTapOptions::defaultTap) {
        return std::make_unique<EventTap>(label, std::vector<EventType>{EventType::mouseMoved},
                                          EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert, options,
                                          [this, label](const Event& event, EventTap&) -> std::optional<Event> {
                                              seen.push_back(label);
                                              return event;
                                          });
    }
    void postMove() {
        platform.events().post(Event(EventType::mouseMoved, {5, 5}), EventTapLocation::sessionEventTap());
        settle();
    }

    PlatformBinding binding{platform};
    CategoryLogLines logLines{"EventTap"};
    std::vector<std::string> seen;
};

TEST_F(EventTapTest, ATapIsSilentUntilEnabledAndGoneOnceInvalidated) {
    auto tap = sessionTap("watch");
    ASSERT_TRUE(tap->hasValidPort());
    postMove();
    EXPECT_THAT(seen, IsEmpty()) << "made off";
    tap->enable();
    postMove();
    tap->disable();
    postMove();
    tap->enable();
    tap->invalidate();
    tap->enable();
    postMove();
    EXPECT_THAT(seen, ElementsAre("watch"));
    EXPECT_FALSE(tap->hasValidPort());
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
}

TEST_F(EventTapTest, ACallbackCanDisableItsOwnTap) {
    EventTap tap("once", {EventType::mouseMoved}, EventTapLocation::sessionEventTap(), EventTapPlacement::tailAppend,
                 EventTapOptions::listenOnly, [&](const Event& event, EventTap& self) -> std::optional<Event> {
                     seen.push_back(self.label());
                     self.disable();
                     return event;
                 });
    tap.enable();
    postMove();
    postMove();
    EXPECT_THAT(seen, ElementsAre("once"));
}

TEST_F(EventTapTest, AtMostTenTapsLiveAndAFailedOneHasNoPort) {
    std::vector<std::unique_ptr<EventTap>> taps;
    for (int index = 0; index < 10; ++index) taps.push_back(sessionTap("tap " + std::to_string(index)));
    const auto refused = sessionTap("eleventh");
    EXPECT_FALSE(refused->hasValidPort());
    taps.pop_back();
    EXPECT_TRUE(sessionTap("after one went")->hasValidPort());
    taps.clear();
    world.faults().arm({.call = "events.createTap", .kind = sim::FaultKind::errorCode});
    const auto failed = sessionTap("failing");
    EXPECT_FALSE(failed->hasValidPort());
    failed->enable();
    postMove();
    EXPECT_THAT(seen, IsEmpty());
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Too many active EventTaps, rejecting creation of eleventh",
                                                      "ERROR Error creating event tap \"failing\""));
}

TEST(HIDEventManagerTest, DisablingIsCountedAndOnlyTheLastEnableTurnsTheMonitorsBackOn) {
    HIDEventManager manager;
    manager.enable();
    EXPECT_EQ(manager.disableCount(), 0) << "an enable without a disable does nothing";
    manager.disable();
    manager.disable();
    EXPECT_FALSE(manager.areEventMonitorsEnabled());
    manager.enable();
    EXPECT_FALSE(manager.areEventMonitorsEnabled());
    EXPECT_EQ(manager.disableCount(), 1);
    manager.enable();
    EXPECT_TRUE(manager.areEventMonitorsEnabled());
    EXPECT_EQ(manager.disableCount(), 0);
}

}  // namespace
}  // namespace vell::test
