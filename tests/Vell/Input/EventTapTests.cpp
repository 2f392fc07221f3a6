/*
 * Exercises EventTap in two settings: a simulated Mac, where a posted mouse move travels through
 * the platform's event system to the callbacks, and a small event system that stores the callback
 * so a test can call it directly. The tests on the simulated Mac share one list of labels, which
 * shows how often a callback ran and for which tap. They cover starting, stopping, invalidating,
 * the limit of ten live taps and the remaking of a dead port. The last test covers the notices
 * that a tap was switched off. Log lines are checked as part of the behaviour, and each look takes
 * those written since the look before.
 */
#include "Platform/Events/EventSystem.h"
#include "Vell/Input/EventTap.h"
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
    // The tap is returned unstarted. Its callback holds `this`, so the tap must not outlive the
    // fixture, and it returns the event so that the move passes on to whatever comes after.
    std::unique_ptr<EventTap> sessionTap(const std::string& label, EventTapOptions options = EventTapOptions::defaultTap) {
        return std::make_unique<EventTap>(platform.events(), label, std::vector<EventType>{EventType::mouseMoved},
                                          EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert, options,
                                          [this, label](const Event& event, EventTap&) -> std::optional<Event> {
                                              seen.push_back(label);
                                              return event;
                                          });
    }
    // Posts where the taps of sessionTap listen, then settles, so that any callback has run before
    // the test reads `seen`.
    void postMove() {
        platform.events().post(Event(EventType::mouseMoved, {5, 5}), EventTapLocation::sessionEventTap());
        settle();
    }

    CategoryLogLines logLines{"EventTap"};
    std::vector<std::string> seen;
};

TEST_F(EventTapTest, ATapIsSilentUntilStartedAndGoneOnceInvalidated) {
    auto tap = sessionTap("watch");
    // The port is there from construction on; start decides whether events are delivered, not
    // whether the port exists.
    ASSERT_TRUE(tap->hasValidPort());
    postMove();
    EXPECT_THAT(seen, IsEmpty()) << "made off";
    tap->start();
    postMove();
    tap->stop();
    postMove();
    // Started again so that invalidate meets a running tap. The start that follows must not revive
    // it: of the four moves in this test the second alone finds the tap running, which gives the
    // single label.
    tap->start();
    tap->invalidate();
    tap->start();
    postMove();
    EXPECT_THAT(seen, ElementsAre("watch"));
    EXPECT_FALSE(tap->hasValidPort());
    // The count is static and covers the whole process. It is zero while the `tap` object still
    // exists, so invalidation gives up the place without waiting for destruction.
    EXPECT_EQ(EventTap::liveTapCount(), 0u);
}

TEST_F(EventTapTest, ACallbackCanStopItsOwnTap) {
    EventTap tap(platform.events(), "once", {EventType::mouseMoved}, EventTapLocation::sessionEventTap(), EventTapPlacement::tailAppend,
                 EventTapOptions::listenOnly, [&](const Event& event, EventTap& self) -> std::optional<Event> {
                     seen.push_back(self.label());
                     // The callback stops the tap through the reference it is handed, while the
                     // tap is still delivering to it. The first move is noted and the second finds
                     // the tap stopped.
                     self.stop();
                     return event;
                 });
    tap.start();
    postMove();
    postMove();
    EXPECT_THAT(seen, ElementsAre("once"));
}

TEST_F(EventTapTest, AtMostTenTapsLiveAndAFailedOneHasNoPort) {
    std::vector<std::unique_ptr<EventTap>> taps;
    // None of these is started, so the limit counts taps that were made, not taps that run.
    for (int index = 0; index < 10; ++index) taps.push_back(sessionTap("tap " + std::to_string(index)));
    const auto refused = sessionTap("eleventh");
    EXPECT_FALSE(refused->hasValidPort());
    // Destroying a tap frees its place. The temporary made next is gone at the end of its
    // statement, and the clear makes room, so the failure below comes from the armed fault and not
    // from the limit.
    taps.pop_back();
    EXPECT_TRUE(sessionTap("after one went")->hasValidPort());
    taps.clear();
    world.faults().arm({.call = "events.createTap", .kind = sim::FaultKind::errorCode});
    const auto failed = sessionTap("failing");
    EXPECT_FALSE(failed->hasValidPort());
    // Starting a tap without a port is harmless: no callback runs, and the log holds just the two
    // creation errors.
    failed->start();
    postMove();
    EXPECT_THAT(seen, IsEmpty());
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Too many active EventTaps, rejecting creation of eleventh",
                                                      "ERROR Error creating event tap \"failing\""));
}

// The system lets the application's tap ports die: the restart check makes the tap again, and it runs at once.
TEST_F(EventTapTest, ATapWhosePortDiedIsMadeAgainAndRunsAgain) {
    auto tap = sessionTap("watch");
    tap->start();
    world.invalidateTaps(vellPid());
    // This move falls between the death of the port and the restart. It is lost, not delivered
    // later, which is why `seen` holds one label after the next move.
    postMove();
    EXPECT_FALSE(tap->hasValidPort());
    EXPECT_THAT(seen, IsEmpty());

    EXPECT_TRUE(tap->restartIfNeeded());
    postMove();
    EXPECT_THAT(seen, ElementsAre("watch"));
    // The second restart answers true without remaking anything, so the log still shows one error
    // and one success for the two calls.
    EXPECT_TRUE(tap->restartIfNeeded()) << "a running tap is left as it is";
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Event tap \"watch\" Mach port is invalid, attempting recreation",
                                                      "INFO Successfully recreated event tap \"watch\""));

    // Made again by the validity check alone, a tap that ran before delivers at once.
    world.invalidateTaps(vellPid());
    EXPECT_TRUE(tap->ensureValid());
    postMove();
    EXPECT_THAT(seen, ElementsAre("watch", "watch"));
}

// The tap being remade has to be left out of the count. With ten live taps, counting itself would
// find the limit reached and a full set could not recover from dead ports.
TEST_F(EventTapTest, RemakingATapCountsAgainstTheLimitWithoutItself) {
    std::vector<std::unique_ptr<EventTap>> taps;
    for (int index = 0; index < 10; ++index) taps.push_back(sessionTap("tap " + std::to_string(index)));
    world.invalidateTaps(vellPid());
    EXPECT_TRUE(taps.front()->restartIfNeeded()) << "ten live, itself among them";

    // Refused because ten taps are live again. Invalidating the last one leaves nine, so the tap
    // refused at creation can be made by a restart and becomes the tenth.
    const auto refused = sessionTap("eleventh");
    taps.back()->invalidate();
    EXPECT_TRUE(refused->restartIfNeeded());
    EXPECT_TRUE(refused->hasValidPort());
    // The log also holds the lines of the first tap's recreation and of the refusal, so just the
    // newest line is compared.
    EXPECT_EQ(logLines.sinceLastLook().back(), "INFO Successfully recreated event tap \"eleventh\"");

    refused->invalidate();
    // A second invalidation changes nothing and logs nothing. Unlike the death of a port it is
    // final: the restart answers false although there is room under the limit.
    refused->invalidate();
    EXPECT_FALSE(refused->restartIfNeeded());
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Event tap \"eleventh\" was invalidated, cannot recreate"));
}

// An event system that keeps the callback of the one tap it makes, so a test can speak for the window server.
class OneTapEventSystem final : public EventSystem {
public:
    // Holds nothing but the enabled flag, which the test clears and reads. It reports itself valid
    // at all times, so the tap has no reason to remake it.
    class Port final : public EventTapPort {
    public:
        void setEnabled(bool value) override { enabled = value; }
        bool isEnabled() override { return enabled; }
        bool isValid() override { return true; }
        void invalidate() override {}
        bool enabled = false;
    };

    void post(const Event&, EventTapLocation) override {}
    std::unique_ptr<EventTapPort> createTap(EventTapLocation, EventTapPlacement, EventTapOptions, EventMask,
                                            EventTapCallback tapCallback) override {
        // The tap owns the port it gets back, while `port` is a plain pointer to it and is good
        // only as long as the tap keeps that port. Another createTap would replace both the
        // callback and the pointer.
        callback = std::move(tapCallback);
        auto made = std::make_unique<Port>();
        port = made.get();
        return made;
    }
    std::unique_ptr<EventMonitorPort> addLocalMonitor(EventMask, LocalEventMonitorHandler) override { return nullptr; }
    std::unique_ptr<EventMonitorPort> addGlobalMonitor(EventMask, GlobalEventMonitorHandler) override { return nullptr; }
    double secondsSinceLastEventType(EventSourceStateID, std::optional<EventType>) override { return 0; }
    double secondsSinceLastEventOfTypes(EventSourceStateID, EventMask) override { return 0; }
    EventFlags flagsState(EventSourceStateID) override { return {}; }
    bool buttonState(EventSourceStateID, std::uint32_t) override { return false; }
    std::optional<EventSource> createEventSource(EventSourceStateID) override { return std::nullopt; }
    std::optional<Event> createEvent() override { return std::nullopt; }
    std::optional<Event> createMouseEvent(const EventSource&, EventType, Point, MouseButton) override {
        return std::nullopt;
    }
    std::optional<Event> createNullEvent() override { return std::nullopt; }
    double doubleClickInterval() override { return 0.5; }

    EventTapCallback callback;
    Port* port = nullptr;
};

TEST(EventTapNoticeTest, ATapTheSystemSwitchedOffSwitchesItselfOnAndPassesTheNoticeNoFurther) {
    CategoryLogLines logLines{"EventTap"};
    OneTapEventSystem events;
    int calls = 0;
    // Declared after `events`, so the tap is destroyed before the system it refers to. The
    // user-input notice is missing from the event types asked for, yet it must be handled below
    // like the timeout.
    EventTap tap(events, "guard", {EventType::leftMouseDown, EventType::tapDisabledByTimeout},
                 EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert, EventTapOptions::defaultTap,
                 [&](const Event& event, EventTap&) -> std::optional<Event> {
                     ++calls;
                     return event;
                 });
    tap.start();
    for (const EventType notice : {EventType::tapDisabledByTimeout, EventType::tapDisabledByUserInput}) {
        // Puts the port in the state the system leaves it in when it sends the notice. The tap
        // must set the flag back and return no event.
        events.port->enabled = false;
        EXPECT_EQ(events.callback(Event(notice)), std::nullopt);
        EXPECT_TRUE(events.port->enabled);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Event tap \"guard\" was disabled by timeout, re-enabling",
                                                      "ERROR Event tap \"guard\" was disabled by user input, re-enabling"));
    tap.stop();
    // The callback is called by hand although the tap is stopped. Returning nothing would swallow
    // the click, so the event has to come back, and the count of zero shows that the tap's own
    // callback was not asked.
    EXPECT_TRUE(events.callback(Event(EventType::leftMouseDown)).has_value()) << "a stopped tap passes events on";
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vell::test
