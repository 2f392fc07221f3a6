/*
 * Follows events through the simulated world: past the taps of the stage they are posted to and of
 * the stages after it, then on to the process owning the window they name, or to the window server
 * when they hit none. Events are told apart by a number in their user data, and recorder taps
 * write what they see to one shared list, so its order is the order of delivery. Delivery tests
 * must settle the world or advance its clock before they look at that list. Further tests cover
 * scrolling, the cursor, idle time and the refusal of malformed calls.
 */
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <limits>
#include <stdexcept>

namespace vell::sim::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// What a tap saw: its label and the user data of each event.
struct Sighting {
    std::string tap;
    std::int64_t userData;
    bool operator==(const Sighting&) const = default;
};

class EventDeliveryTest : public WorldTest {
protected:
    // The order of these members matters: the display is attached before anything is launched, and
    // the item is made for the application above it.
    DisplayID display = world.attachDisplay(plainDisplay());
    Pid app = launch("com.example.app");
    StatusItemID item = addItem(app, "item", 10);
    std::vector<Sighting> seen;

    static Event marked(std::int64_t userData, EventType type = EventType::leftMouseDown) {
        // The tests count on no window lying at this point, so an event goes to the window server
        // unless a window number is added to it.
        Event event = Event::mouse(type, {5, 500}, MouseButton::left);
        event.setIntegerField(EventField::eventSourceUserData, userData);
        return event;
    }

    Event aimedAtItem(std::int64_t userData) const {
        Event event = marked(userData);
        // The window number alone decides who gets this event: its location is still the empty
        // spot that marked() uses.
        event.setIntegerField(EventField::windowServerWindowNumber, windowOf(item).number);
        return event;
    }

    // A tap that records what it sees and passes it on unchanged.
    TapID recorder(std::string label, TapLocation location, TapPlacement placement,
                   TapOptions options = TapOptions::listenOnly, EventMask mask = kAnyMouseEventMask) {
        // The label is copied into the callback because the callback outlives this call. It
        // answers its verdict at once, so a recorder never holds an event up, even when it is
        // added as an active filter.
        return world.addTap({location, placement, options, mask}, [this, label](const Event& event, TapVerdict verdict) {
            seen.push_back({label, event.integerField(EventField::eventSourceUserData)});
            verdict(event);
        });
    }
};

// Each head insert goes in front of the taps already there, so "head 2", added last, sees an event
// first. Event 1 passes all three taps before event 2 reaches the first, and an active filter
// among listeners does not change the order.
TEST_F(EventDeliveryTest, TapsSeePostedEventsInOrderHeadInsertsBeforeTailAppends) {
    recorder("tail", TapLocation::session(), TapPlacement::tailAppend);
    recorder("head 1", TapLocation::session(), TapPlacement::headInsert, TapOptions::defaultFilter);
    recorder("head 2", TapLocation::session(), TapPlacement::headInsert);

    world.post(marked(1), TapLocation::session());
    world.post(marked(2), TapLocation::session());
    settle();

    EXPECT_THAT(seen, ElementsAre(Sighting{"head 2", 1}, Sighting{"head 1", 1}, Sighting{"tail", 1},
                                  Sighting{"head 2", 2}, Sighting{"head 1", 2}, Sighting{"tail", 2}));
}

TEST_F(EventDeliveryTest, SessionEventsGoOnToTheProcessOwningTheWindowTheyName) {
    recorder("session", TapLocation::session(), TapPlacement::headInsert);
    // Taps on both possible receivers show not only that an event arrived but also that it did not
    // go to the other one.
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);
    recorder("window server", TapLocation::process(world.windowServerPid()), TapPlacement::headInsert);

    world.post(aimedAtItem(7), TapLocation::session());
    world.post(marked(8), TapLocation::session());  // hits no window: the window server keeps it
    settle();

    EXPECT_THAT(seen, ElementsAre(Sighting{"session", 7}, Sighting{"app", 7}, Sighting{"session", 8},
                                  Sighting{"window server", 8}));
}

TEST_F(EventDeliveryTest, EventsPassTheStagesBeforeRoutingFromTheOneTheyWerePostedTo) {
    recorder("hid", TapLocation::hid(), TapPlacement::headInsert);
    recorder("session", TapLocation::session(), TapPlacement::headInsert, TapOptions::defaultFilter);
    recorder("annotated", TapLocation::annotatedSession(), TapPlacement::headInsert);
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);

    // The stages run from hid to session to annotated session to the process. An event skips those
    // before the one it was posted to, so event 1 is seen four times, event 2 three times and
    // event 3 twice.
    world.post(aimedAtItem(1), TapLocation::hid());
    world.post(aimedAtItem(2), TapLocation::session());
    world.post(aimedAtItem(3), TapLocation::annotatedSession());
    settle();

    EXPECT_THAT(seen, ElementsAre(Sighting{"hid", 1}, Sighting{"session", 1}, Sighting{"annotated", 1},
                                  Sighting{"app", 1}, Sighting{"session", 2}, Sighting{"annotated", 2},
                                  Sighting{"app", 2}, Sighting{"annotated", 3}, Sighting{"app", 3}));
}

// What a scroll-wheel event carries, across and down: its point deltas and its line deltas.
struct Scrolled {
    double pointsX, pointsY;
    std::int64_t linesX, linesY;
    bool operator==(const Scrolled&) const = default;
};

TEST_F(EventDeliveryTest, AScrollCarriesItsPointsAsGivenAndItsWholeLinesAsManyAsAWheelEventHolds) {
    std::vector<Scrolled> scrolled;
    world.addTap({TapLocation::hid(), TapPlacement::tailAppend, TapOptions::listenOnly,
                  eventMaskBit(EventType::scrollWheel)},
                 [&](const Event& event, TapVerdict verdict) {
                     // Axis 2 is the horizontal one and axis 1 the vertical, so axis 2 is read
                     // first to match the order of Scrolled.
                     scrolled.push_back({event.doubleField(EventField::scrollWheelEventPointDeltaAxis2),
                                         event.doubleField(EventField::scrollWheelEventPointDeltaAxis1),
                                         event.integerField(EventField::scrollWheelEventDeltaAxis2),
                                         event.integerField(EventField::scrollWheelEventDeltaAxis1)});
                     verdict(event);
                 });
    // Line deltas are held to the signed 32-bit range although the field is read as 64 bits.
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
    // Points must come through exactly, while lines lose their fraction toward zero: -3.7 gives -3
    // and 0.3 gives 0. The last case lies beyond even 64 bits, where a plain conversion to an
    // integer would be undefined; its lines stop at the two ends of the range and its points stay
    // as given.
    const Scrolled cases[] = {
        {-3.7, 2, -3, 2},
        {0.3, 10.2, 0, 10},
        {-5.53402e19, 1e300, kLeast, kMost},
    };
    for (const Scrolled& testCase : cases) {
        // Without this the next case would be compared with the events of the earlier ones too.
        scrolled.clear();
        world.scroll(testCase.pointsX, testCase.pointsY);
        settle();
        EXPECT_THAT(scrolled, ElementsAre(testCase)) << testCase.pointsX << ", " << testCase.pointsY;
    }

    scrolled.clear();
    constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double kEndless = std::numeric_limits<double>::infinity();
    // One bad axis is enough to refuse the whole scroll, so each pair has a good number on the
    // other axis.
    for (const auto& [deltaX, deltaY] : {std::pair{kNoNumber, 1.0}, std::pair{0.0, -kEndless}}) {
        EXPECT_THROW(world.scroll(deltaX, deltaY), std::invalid_argument) << deltaX << ", " << deltaY;
    }
    // Settling gives an event that was queued before the exception the chance to show up.
    settle();
    EXPECT_THAT(scrolled, ::testing::IsEmpty()) << "a distance that is no finite number scrolls nothing";
}

TEST_F(EventDeliveryTest, TheWindowServerFillsInTheWindowUnderThePointer) {
    std::optional<Event> arrived;
    world.addTap({TapLocation::process(app), TapPlacement::headInsert, TapOptions::listenOnly, kAnyMouseEventMask},
                 [&](const Event& event, TapVerdict) { arrived = event; });
    const Rect frame = frameOf(item);

    // The event names no window and lies at the middle of the item, so the window numbers checked
    // below have to come from the world's own look at what is under the pointer.
    world.post(Event::mouse(EventType::mouseMoved, {frame.midX(), frame.midY()}, MouseButton::left), TapLocation::session());
    settle();

    // The lines below read the event, so the test must stop here if none arrived.
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->integerField(EventField::windowUnderMousePointer), windowOf(item).number);
    EXPECT_EQ(arrived->integerField(EventField::windowUnderMousePointerThatCanHandleThisEvent), windowOf(item).number);
    // A posted mouse move also moves the world's pointer.
    EXPECT_EQ(world.pointer(), (Point{frame.midX(), frame.midY()}));
}

TEST_F(EventDeliveryTest, AnActiveFilterCanDropOrChangeAnEventButAListenerCannot) {
    // This listener sits behind the filter and answers every event with a drop. Event 2 arrives
    // all the same, which shows that a listener's verdict does not count.
    world.addTap({TapLocation::session(), TapPlacement::tailAppend, TapOptions::listenOnly, kAnyMouseEventMask},
                 [](const Event&, TapVerdict verdict) { verdict(std::nullopt); });
    world.addTap({TapLocation::session(), TapPlacement::headInsert, TapOptions::defaultFilter, kAnyMouseEventMask},
                 [](const Event& event, TapVerdict verdict) {
                     // Event 1 is dropped here and event 2 goes on with 20 as its user data, so
                     // the application sees a single event, marked 20.
                     if (event.integerField(EventField::eventSourceUserData) == 1) return verdict(std::nullopt);
                     Event changed = event;
                     changed.setIntegerField(EventField::eventSourceUserData, 20);
                     verdict(changed);
                 });
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);

    world.post(aimedAtItem(1), TapLocation::session());
    world.post(aimedAtItem(2), TapLocation::session());
    settle();

    EXPECT_THAT(seen, ElementsAre(Sighting{"app", 20}));
}

TEST_F(EventDeliveryTest, TapsOnlySeeTheirTypesAndNothingWhileDisabled) {
    const TapID tap = recorder("nulls", TapLocation::process(app), TapPlacement::headInsert, TapOptions::defaultFilter,
                               eventMaskBit(EventType::null));
    // A default event has the null type, the one type this tap's mask lets in; the mouse press
    // marked 2 must go by unseen.
    Event marker;
    marker.setIntegerField(EventField::eventSourceUserData, 1);

    world.post(marker, TapLocation::process(app));
    world.post(aimedAtItem(2), TapLocation::process(app));
    settle();
    world.setTapEnabled(tap, false);
    // The same marker was seen while the tap was on, so a second sighting could only mean that the
    // disabled tap still ran.
    world.post(marker, TapLocation::process(app));
    settle();

    EXPECT_THAT(seen, ElementsAre(Sighting{"nulls", 1}));
    EXPECT_EQ(world.isTapEnabled(tap), false);
}

TEST_F(EventDeliveryTest, AFilterThatNeverAnswersIsSwitchedOffAndTheEventPasses) {
    std::vector<EventType> calls;
    // The verdict is let go without being called. That does not count as an answer, so event 1
    // waits for the time limit and event 2 waits behind it.
    const TapID silent = world.addTap(
        {TapLocation::session(), TapPlacement::headInsert, TapOptions::defaultFilter, kAnyMouseEventMask},
        [&](const Event& event, TapVerdict) { calls.push_back(event.type()); });
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);

    world.post(aimedAtItem(1), TapLocation::session());
    world.post(aimedAtItem(2), TapLocation::session());
    settle();
    EXPECT_TRUE(seen.empty()) << "events wait for the filter's answer";

    // The limit is one second: after 999 ms both events are still held, and the next millisecond
    // switches the tap off and lets them go.
    time.advance(999ms);
    EXPECT_TRUE(seen.empty());
    time.advance(1ms);

    // The filter is called for event 1 and then told of its time-out. Event 2 never reaches it,
    // because the tap is off by the time that event moves on.
    EXPECT_THAT(calls, ElementsAre(EventType::leftMouseDown, EventType::tapDisabledByTimeout));
    EXPECT_EQ(world.isTapEnabled(silent), false);
    EXPECT_THAT(seen, ElementsAre(Sighting{"app", 1}, Sighting{"app", 2}));
}

// A busy application answers its local monitor late: the Mac goes on without the answer, but the monitor is the
// application's own and keeps seeing what comes to it, a press on its item after the late one included.
TEST_F(EventDeliveryTest, ALocalMonitorThatAnswersLateLetsTheEventPassAndStaysOn) {
    std::vector<std::int64_t> monitored;
    std::vector<TapVerdict> unanswered;
    const TapID monitor = world.addTap(
        {TapLocation::localMonitor(app), TapPlacement::tailAppend, TapOptions::defaultFilter, kAnyMouseEventMask},
        [&](const Event& event, TapVerdict verdict) {
            monitored.push_back(event.integerField(EventField::eventSourceUserData));
            if (monitored.size() == 1) {
                // The first verdict is kept so that it can be answered after the limit; later
                // events are answered at once.
                unanswered.push_back(std::move(verdict));
            } else {
                verdict(event);
            }
        });

    world.post(aimedAtItem(1), TapLocation::session());
    settle();
    // Once the whole limit has passed, event 1 has gone on without the monitor's answer.
    time.advance(EventPipeline::kTapTimeout);
    unanswered.front()(std::nullopt);  // too late to drop it
    world.post(aimedAtItem(2), TapLocation::session());
    settle();

    // A filter at the session stage is switched off in the same situation; a local monitor must
    // stay on.
    EXPECT_EQ(world.isTapEnabled(monitor), true);
    EXPECT_THAT(monitored, ElementsAre(1, 2)) << "no time-out event, and the next press seen";
}

TEST_F(EventDeliveryTest, AProcessThatStopsAnsweringHoldsItsEventsUntilItAnswersAgain) {
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);
    recorder("session", TapLocation::session(), TapPlacement::tailAppend);
    world.setUnresponsive(app, true);

    // Event 1 goes straight to the process and event 2 by way of the session. The session tap
    // still sees event 2, since only the last step, into the stopped process, is held back.
    world.post(aimedAtItem(1), TapLocation::process(app));
    world.post(aimedAtItem(2), TapLocation::session());
    settle();
    EXPECT_THAT(seen, ElementsAre(Sighting{"session", 2}));

    world.setUnresponsive(app, false);
    settle();
    // Held events are kept, not lost, and arrive in the order in which they reached the process.
    EXPECT_THAT(seen, ElementsAre(Sighting{"session", 2}, Sighting{"app", 1}, Sighting{"app", 2}));
}

TEST_F(EventDeliveryTest, ADelayedEventArrivesOnlyAfterItsDelay) {
    recorder("app", TapLocation::process(app), TapPlacement::headInsert);
    // Event 1 is posted first but due at 50 ms, so event 2 overtakes it; 49 ms is the last moment
    // at which it must still be missing.
    world.postAfter(50ms, aimedAtItem(1), TapLocation::process(app));
    world.post(aimedAtItem(2), TapLocation::process(app));
    time.advance(49ms);
    EXPECT_THAT(seen, ElementsAre(Sighting{"app", 2}));
    time.advance(1ms);
    EXPECT_THAT(seen, ElementsAre(Sighting{"app", 2}, Sighting{"app", 1}));
}

TEST_F(EventDeliveryTest, TheCursorHidesAsOftenAsItIsShownAndInputIdleTimeCountsOnlyThePerson) {
    // Hides are counted: after two of them a single show leaves the cursor hidden, and the second
    // brings it back.
    world.hideCursor();
    world.hideCursor();
    world.showCursor();
    EXPECT_FALSE(world.isCursorVisible());
    world.showCursor();
    // One show more than there were hides leaves the cursor visible.
    world.showCursor();
    EXPECT_TRUE(world.isCursorVisible());

    time.advance(5s);
    world.post(marked(1), TapLocation::session());
    // No input of the person has come yet, so the idle time covers the whole 5 s since the start.
    EXPECT_EQ(world.timeSinceUserInput(std::nullopt), 5s) << "synthetic events are not the person's input";
    world.post(marked(2, EventType::keyDown), TapLocation::session(), InputOrigin::user);
    time.advance(2s);
    EXPECT_EQ(world.timeSinceUserInput(eventMaskBit(EventType::keyDown)), 2s);
    // The person pressed a key 2 s ago but never the mouse button. The synthetic press marked 1
    // does not count, so the idle time for that type is the full 5 + 2 s.
    EXPECT_EQ(world.timeSinceUserInput(eventMaskBit(EventType::leftMouseDown)), 7s);
}

// Flags and masks are bits: a number that is not a whole one of 64 bits is refused, never converted.
TEST_F(EventDeliveryTest, AnEventOrATapWhoseFlagsOrMaskAreNoWholeNumberIsRefused) {
    WorldService service{world};
    const SessionId session = service.openSession([](nlohmann::json) {});
    const auto eventWithFlags = [](const nlohmann::json& flags) {
        // A well-formed event is encoded first and only its flags are replaced, so that nothing
        // else in it gives a reason to refuse it.
        nlohmann::json event = codec::encode(Event(EventType::leftMouseDown, {1, 1}));
        event["flags"] = flags;
        return nlohmann::json{{"event", event}, {"location", "session"}};
    };
    const auto tapWithMask = [](const nlohmann::json& mask) {
        return nlohmann::json{{"location", "session"}, {"placement", "head"}, {"listenOnly", true}, {"mask", mask}};
    };
    // NaN compares false with every bound, so a check that only looks for numbers too small or too
    // large would let it pass.
    const double notANumber = -std::numeric_limits<double>::quiet_NaN();
    // Each case breaks the rule in its own way: 0.5 is not whole, -1 has no unsigned form, and
    // 1e30 is far above 2^64, about 1.8e19.
    const struct {
        const char* what;
        const char* call;
        nlohmann::json args;
    } refused[] = {
        {"flags that are no number", "events.post", eventWithFlags(notANumber)},
        {"flags of a fraction", "events.post", eventWithFlags(0.5)},
        {"flags below zero", "events.post", eventWithFlags(-1)},
        {"a mask that is no number", "events.createTap", tapWithMask(notANumber)},
        {"a mask beyond 64 bits", "events.createTap", tapWithMask(1e30)},
    };
    for (const auto& [what, call, args] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(service.handle(session, call, args).error, kIllegalArgument);
    }
    // A refused createTap must not leave a tap behind.
    EXPECT_TRUE(world.taps().empty());
    service.closeSession(session);
}

}  // namespace
}  // namespace vell::sim::test
