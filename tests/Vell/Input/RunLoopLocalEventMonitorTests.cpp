/*
 * Checks a monitor that looks through the application's event queue on each pass of the main run
 * loop, and the publisher that offers the same events to subscribers. A test posts events, runs
 * one pass, then compares what the handler saw with what is left in the queue. Handlers can keep,
 * drop or replace an event, while subscribers only watch. Events that stay in the queue are met
 * again on the next pass, and several tests depend on that.
 */
#include "Platform/AppKit/Application.h"
#include "Vell/Input/RunLoopLocalEventMonitor.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using EventPublisher = RunLoopLocalEventMonitor::RunLoopLocalEventPublisher;

// One bit per event type, so masks are joined with |.
constexpr EventMask kDown = eventMaskBit(EventType::leftMouseDown);
constexpr EventMask kUp = eventMaskBit(EventType::leftMouseUp);

enum class Answer { keep, drop, replace };

// Events are told apart by their type and x: "down 1", "up 2", "key 3", "right 4".
Event event(EventType type, double x) { return Event(type, {x, 0}); }
Event down(double x) { return event(EventType::leftMouseDown, x); }
Event up(double x) { return event(EventType::leftMouseUp, x); }
Event key(double x) { return event(EventType::keyDown, x); }

// The x is cut to a whole number, so tests use whole numbers to keep events apart. Any type
// without its own case reads as a key event.
std::string describe(const Event& event) {
    const auto name = [&] {
        switch (event.type()) {
        case EventType::leftMouseDown: return "down ";
        case EventType::leftMouseUp: return "up ";
        case EventType::rightMouseDown: return "right ";
        default: return "key ";
        }
    }();
    return name + std::to_string(static_cast<int>(event.location().x));
}

// Monitors on the main run loop, which each test drives pass by pass; the application's queue is emptied after
// each test.
class RunLoopLocalEventMonitorTest : public test::VirtualTimeFixture {
protected:
    // The queue belongs to the shared application and outlives the fixture, so leftovers would
    // reach the next test.
    ~RunLoopLocalEventMonitorTest() override { static_cast<void>(takeQueue()); }

    // Passing false puts each event at the end, so the queue keeps the order of the list.
    static void queue(const std::vector<Event>& events) {
        for (const auto& event : events) Application::shared().postEvent(event, false);
    }
    // Taking an event removes it, and the loop ends when none is left.
    static std::vector<Event> takeQueue() {
        std::vector<Event> events;
        while (auto event = Application::shared().nextEvent(kAnyEventMask, RunLoopMode::common)) {
            events.push_back(std::move(*event));
        }
        return events;
    }
    // Reading empties the queue too, so a second call finds nothing.
    static std::vector<std::string> queued() {
        std::vector<std::string> descriptions;
        for (const auto& event : takeQueue()) descriptions.push_back(describe(event));
        return descriptions;
    }

    // Notes each event it sees under its name; a replacement is a right press in the same place.
    RunLoopLocalEventMonitor::Handler answering(Answer answer, std::string name = "") {
        // The handler writes into the fixture through this pointer. The monitors are locals of the
        // test body or of a loop inside it, so they are gone before the fixture is.
        return [this, answer, name](const Event& event) -> std::optional<Event> {
            seen.push_back(name + describe(event));
            switch (answer) {
            case Answer::keep: return event;
            case Answer::drop: return std::nullopt;
            case Answer::replace: return Event(EventType::rightMouseDown, event.location());
            }
            return event;
        };
    }

    std::vector<std::string> seen;
};

TEST_F(RunLoopLocalEventMonitorTest, OnEachPassTheHandlerDecidesTheEventsOfItsMaskAndTheRestStayInOrder) {
    // In the second case the mask takes both button types: the handler sees 1, 3 and 4 and drops
    // them, and keys 2 and 5 stay in their order without reaching it. In the third, the
    // replacement takes the place of the event it stands for and does not move to the end.
    const struct {
        const char* what;
        Answer answer;
        EventMask mask;
        std::vector<Event> queue;
        std::vector<std::string> seen;
        std::vector<std::string> left;
    } cases[] = {
        {"kept", Answer::keep, kDown, {down(1), key(2), down(3), up(4)},
         {"down 1", "down 3"}, {"down 1", "key 2", "down 3", "up 4"}},
        {"dropped", Answer::drop, kDown | kUp, {down(1), key(2), up(3), down(4), key(5)},
         {"down 1", "up 3", "down 4"}, {"key 2", "key 5"}},
        {"replaced in place", Answer::replace, kDown, {key(1), down(2), key(3)},
         {"down 2"}, {"key 1", "right 2", "key 3"}},
        {"empty queue", Answer::drop, kAnyEventMask, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        // Made anew for each case and destroyed at the end of the round, so no earlier handler
        // answers for later events.
        RunLoopLocalEventMonitor monitor(c.mask, RunLoopMode::common, answering(c.answer));
        monitor.schedule();
        queue(c.queue);

        loop.runOnce(false);

        EXPECT_THAT(seen, ElementsAreArray(c.seen));
        EXPECT_THAT(queued(), ElementsAreArray(c.left));
    }
}

TEST_F(RunLoopLocalEventMonitorTest, SeesEventsOnlyBetweenBeingScheduledAndReleased) {
    auto monitor = std::make_unique<RunLoopLocalEventMonitor>(kDown, RunLoopMode::common, answering(Answer::drop));
    queue({down(1)});
    loop.runOnce(false);
    EXPECT_THAT(seen, IsEmpty()) << "creating the monitor scheduled it";

    // The first event is still waiting, so it needs no second posting to be seen now.
    monitor->schedule();
    loop.runOnce(false);
    EXPECT_THAT(seen, ElementsAre("down 1"));

    queue({down(2)});
    // The second event is queued before the release and must still be left alone, because no pass
    // ran in between.
    monitor.reset();
    loop.runOnce(false);
    EXPECT_THAT(seen, ElementsAre("down 1"));
    EXPECT_THAT(queued(), ElementsAre("down 2"));
}

TEST_F(RunLoopLocalEventMonitorTest, ADefaultModeMonitorLeavesTheQueueAloneWhileAMenuTracks) {
    RunLoopLocalEventMonitor common(kDown, RunLoopMode::common, answering(Answer::keep, "common: "));
    RunLoopLocalEventMonitor defaultMode(kDown, RunLoopMode::defaultMode, answering(Answer::drop, "default: "));
    common.schedule();
    defaultMode.schedule();
    queue({down(1)});

    // While a menu tracks, the default mode does not run but the common modes do, so one monitor
    // of the two is called.
    loop.beginTracking();
    loop.runOnce(false);
    EXPECT_THAT(seen, ElementsAre("common: down 1"));

    loop.endTracking();
    loop.runOnce(false);
    // The first monitor kept the event, so it sees it again on this pass. The second then drops
    // it, which leaves the queue empty.
    EXPECT_THAT(seen, ElementsAre("common: down 1", "common: down 1", "default: down 1"));
    EXPECT_THAT(queued(), IsEmpty());
}

TEST_F(RunLoopLocalEventMonitorTest, ASubscriberSeesTheEventsOfItsMaskWhichPassThroughUntouched) {
    std::vector<std::string> received;
    auto subscription = EventPublisher(kDown | kUp, RunLoopMode::common).sink([&](const Event& event) {
        received.push_back(describe(event));
    });
    const std::vector<Event> events{down(1), key(2), up(3)};
    queue(events);

    loop.runOnce(false);
    EXPECT_THAT(received, ElementsAre("down 1", "up 3"));
    // Whole events are compared here, not their descriptions, so a change to any compared part
    // would show.
    EXPECT_EQ(takeQueue(), events);

    subscription.cancel();
    queue({down(4)});
    loop.runOnce(false);
    EXPECT_THAT(received, ElementsAre("down 1", "up 3"));
}

TEST_F(RunLoopLocalEventMonitorTest, ASubscriberThatCancelsGetsNoMoreEventsOfThatPassNorLaterOnes) {
    std::vector<std::string> received;
    // Declared before it is assigned, so that the callback can hold a reference to it and cancel
    // from inside.
    Subscription subscription;
    subscription = EventPublisher(kDown, RunLoopMode::common).sink([&](const Event& event) {
        received.push_back(describe(event));
        subscription.cancel();
    });
    queue({down(1), down(2)});

    loop.runOnce(false);
    queue({down(3)});
    loop.runOnce(false);

    // The second event was in the queue during the same pass but came after the cancelling. All
    // three remain queued, since a subscriber takes nothing out.
    EXPECT_THAT(received, ElementsAre("down 1"));
    EXPECT_THAT(queued(), ElementsAre("down 1", "down 2", "down 3"));
}

}  // namespace
}  // namespace vell
