/*
 * Checks which mouse events an EventMonitor sees, when it keeps them from later monitors, and how
 * it starts, stops and recovers when the system refuses it. Handlers built by the fixture append a
 * name and an event type to one shared list, and the tests hand events to this application or to
 * another one and compare that list. Its order therefore shows both who saw an event and in which
 * sequence. Local monitors cover events of the application itself, global ones those of other
 * processes, and universal ones combine both.
 */
#include "Platform/Events/EventSystem.h"
#include "Vell/Input/EventMonitor.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr EventMask kLeftDown = eventMaskBit(EventType::leftMouseDown);

// Monitors of the application on a simulated Mac, where events posted to a process are handed to it; each
// monitor notes the events it saw under its name.
class EventMonitorTest : public sim::test::SimulatedMacTest {
protected:
    // Returning no event swallows it, and returning the event passes it on to the next local
    // monitor. The handler copies the name but reaches the list through the fixture, so it must
    // not run after the fixture is gone.
    EventMonitor::LocalHandler noting(const std::string& name, bool swallow = false) {
        return [this, name, swallow](const Event& event) -> std::optional<Event> {
            seen.push_back(name + " " + std::to_string(static_cast<int>(event.type())));
            if (swallow) return std::nullopt;
            return event;
        };
    }
    // Wraps a noting handler and drops its result: a handler of this kind returns nothing and so
    // has no way to swallow.
    EventMonitor::GlobalHandler observing(const std::string& name) {
        return [handler = noting(name)](const Event& event) { static_cast<void>(handler(event)); };
    }
    // A left press or release handed to the process.
    void hand(sim::Pid pid, EventType type = EventType::leftMouseDown) {
        // Posting to a process merely queues the event for the simulation; settling runs the loop
        // so that the handlers have been called when this returns.
        platform.events().post(Event::mouse(type, {5, 5}, MouseButton::left), EventTapLocation::process(pid));
        settle();
    }
    void refuseNextMonitors(int times) {
        // The given number of coming attempts to add a monitor fail, and later ones succeed again.
        world.faults().arm({.call = "events.addMonitor", .kind = sim::FaultKind::errorCode, .times = times});
    }

    CategoryLogLines logLines{"EventMonitor"};
    const sim::Pid other = launch("com.example.other");
    std::vector<std::string> seen;
};

const std::string kDownType = std::to_string(static_cast<int>(EventType::leftMouseDown));
const std::string kUpType = std::to_string(static_cast<int>(EventType::leftMouseUp));

TEST_F(EventMonitorTest, LocalMonitorsSeeWhatReachesTheApplicationGlobalOnesWhatReachesOthers) {
    auto swallowing = EventMonitor::local(platform.events(), kLeftDown, noting("swallowing", true));
    auto after = EventMonitor::local(platform.events(), kLeftDown | eventMaskBit(EventType::leftMouseUp), noting("after"));
    auto elsewhere = EventMonitor::global(platform.events(), kLeftDown, observing("elsewhere"));
    // Started in this order, the swallowing monitor gets an event before the one named after. The
    // press therefore stops at the first, while the release is outside the first one's mask and
    // reaches the second.
    for (EventMonitor* monitor : {&swallowing, &after, &elsewhere}) monitor->start();

    hand(vellPid());
    hand(vellPid(), EventType::leftMouseUp);
    hand(other);

    EXPECT_THAT(seen, ElementsAre("swallowing " + kDownType, "after " + kUpType, "elsewhere " + kDownType));
}

TEST_F(EventMonitorTest, AMonitorStoppedFromItsOwnHandlerStillSwallowsThatEvent) {
    // The handler has to name the monitor it belongs to, so the variable exists empty first and is
    // filled once the handler is built.
    std::optional<EventMonitor> stopping;
    stopping = EventMonitor::local(platform.events(), kLeftDown, [&](const Event& event) -> std::optional<Event> {
        seen.push_back("stopping " + std::to_string(static_cast<int>(event.type())));
        // Stops the monitor while its handler is still running. The empty result returned next
        // must still count for this event, or the second monitor would see the first press as
        // well.
        stopping->stop();
        return std::nullopt;
    });
    auto after = EventMonitor::local(platform.events(), kLeftDown, noting("after"));
    stopping->start();
    after.start();

    // The first press is seen by the stopping monitor alone and the second by the other alone,
    // which gives one entry each.
    hand(vellPid());
    hand(vellPid());

    EXPECT_THAT(seen, ElementsAre("stopping " + kDownType, "after " + kDownType)) << "stopped for the next one";
}

TEST_F(EventMonitorTest, AMonitorThatOnlyWatchesNeverSwallows) {
    // Built with the constructor because this handler returns nothing, unlike the one given to the
    // universal factory further down.
    EventMonitor watching(platform.events(), kLeftDown, EventMonitor::Scope::universal, observing("watching"));
    auto after = EventMonitor::local(platform.events(), kLeftDown, noting("after"));
    watching.start();
    watching.start();  // a second start installs nothing more
    after.start();

    hand(vellPid());
    hand(other);

    // The press in the application gives the first two entries, and the one in the other process
    // gives the third. Had the second start installed more monitors, the watching entries would be
    // doubled.
    EXPECT_THAT(seen, ElementsAre("watching " + kDownType, "after " + kDownType, "watching " + kDownType));
}

TEST_F(EventMonitorTest, CopiesShareOneStateAndTheLastOneRemovesTheMonitors) {
    {
        auto monitor = EventMonitor::local(platform.events(), kLeftDown, noting("monitor"));
        // The copy is started and the original stopped, then each is asked about the other's
        // action, so both must refer to the same state.
        EventMonitor copy = monitor;
        copy.start();
        EXPECT_TRUE(monitor.isRunning());
        monitor.stop();
        EXPECT_FALSE(copy.isRunning());
        copy.start();
        hand(vellPid());
    }
    // Leaving the block destroyed both copies while the monitor was running. Nobody called stop,
    // yet this press must not be noted.
    hand(vellPid());
    EXPECT_THAT(seen, ElementsAre("monitor " + kDownType));
}

TEST_F(EventMonitorTest, ARefusedMonitorIsInstalledAgainByTheRestartCheck) {
    // The log prints the mask as a number: a left press is bit 1 and a right press bit 3, so 2 + 8
    // gives the 10 below.
    auto monitor = EventMonitor::local(platform.events(), eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::rightMouseDown),
                                       noting("monitor"));
    refuseNextMonitors(1);
    monitor.start();
    EXPECT_FALSE(monitor.isRunning());
    // The refusal was used up by the start, so this attempt succeeds. It logs the second and third
    // of the lines expected below.
    EXPECT_TRUE(monitor.restartIfNeeded());
    EXPECT_TRUE(monitor.restartIfNeeded()) << "a running monitor is left alone, unlogged";

    monitor.stop();
    refuseNextMonitors(1);
    // A monitor stopped on purpose counts as not running too, so the check tries to start it
    // again. This time the attempt meets the new refusal and the result is false.
    EXPECT_FALSE(monitor.restartIfNeeded());

    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Failed to create local event monitor for mask 10",
                                                      "ERROR local event monitor not running, attempting restart",
                                                      "INFO Successfully restarted local event monitor",
                                                      "ERROR local event monitor not running, attempting restart",
                                                      "ERROR Failed to create local event monitor for mask 10",
                                                      "ERROR Failed to restart local event monitor after ensureRunning"));
}

// The platform's event system, but the system refuses every global monitor.
class RefusingGlobalMonitors final : public EventSystem {
public:
    // Keeps a reference to the real event system, which must outlive this object and any monitor
    // that uses it.
    explicit RefusingGlobalMonitors(EventSystem& events) : events_(events) {}

    void post(const Event& event, EventTapLocation location) override { events_.post(event, location); }
    std::unique_ptr<EventTapPort> createTap(EventTapLocation location, EventTapPlacement placement,
                                            EventTapOptions options, EventMask mask, EventTapCallback callback) override {
        return events_.createTap(location, placement, options, mask, std::move(callback));
    }
    // Local monitors are installed for real, so a test can find out whether one was left behind
    // after the global refusal.
    std::unique_ptr<EventMonitorPort> addLocalMonitor(EventMask mask, LocalEventMonitorHandler handler) override {
        return events_.addLocalMonitor(mask, std::move(handler));
    }
    // A null port is how an event system reports a refused monitor.
    std::unique_ptr<EventMonitorPort> addGlobalMonitor(EventMask, GlobalEventMonitorHandler) override { return nullptr; }
    double secondsSinceLastEventType(EventSourceStateID state, std::optional<EventType> type) override {
        return events_.secondsSinceLastEventType(state, type);
    }
    double secondsSinceLastEventOfTypes(EventSourceStateID state, EventMask types) override {
        return events_.secondsSinceLastEventOfTypes(state, types);
    }
    EventFlags flagsState(EventSourceStateID state) override { return events_.flagsState(state); }
    bool buttonState(EventSourceStateID state, std::uint32_t button) override { return events_.buttonState(state, button); }
    std::optional<EventSource> createEventSource(EventSourceStateID state) override {
        return events_.createEventSource(state);
    }
    std::optional<Event> createEvent() override { return events_.createEvent(); }
    std::optional<Event> createMouseEvent(const EventSource& source, EventType type, Point location,
                                          MouseButton button) override {
        return events_.createMouseEvent(source, type, location, button);
    }
    std::optional<Event> createNullEvent() override { return events_.createNullEvent(); }
    double doubleClickInterval() override { return events_.doubleClickInterval(); }

private:
    EventSystem& events_;
};

// The local half is installed first; when the global half is refused it goes again, so neither runs.
TEST_F(EventMonitorTest, AUniversalMonitorRunsBothHalvesOrNeither) {
    RefusingGlobalMonitors refusing(platform.events());
    auto monitor = EventMonitor::universal(refusing, kLeftDown, noting("universal"));
    monitor.start();
    EXPECT_FALSE(monitor.isRunning());
    // This press would be noted by a local half that was still installed, so the empty list proves
    // its removal and not just the flag.
    hand(vellPid());
    EXPECT_THAT(seen, IsEmpty()) << "no local half left behind";
    EXPECT_THAT(logLines.sinceLastLook(), ElementsAre("ERROR Failed to create global event monitor for mask 2"));
}

TEST_F(EventMonitorTest, APublishersSubscriberGetsEventsUntilItCancels) {
    EventMonitor::EventPublisher publisher(platform.events(), kLeftDown, EventMonitor::Scope::universal);
    // Nothing is started explicitly: subscribing is enough to receive events, and cancelling the
    // subscription ends it.
    Subscription subscription = publisher.sink(observing("subscriber"));
    hand(vellPid());
    hand(other);
    subscription.cancel();
    hand(vellPid());
    // One entry comes from the application's own press and one from the other process, so both
    // halves were active. The third press comes after the cancel and adds nothing.
    EXPECT_THAT(seen, ElementsAre("subscriber " + kDownType, "subscriber " + kDownType));
}

}  // namespace
}  // namespace vell::test
