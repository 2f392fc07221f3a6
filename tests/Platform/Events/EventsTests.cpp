/*
 * Drives event taps, posted events, the cursor and input queries against a simulated Mac on which
 * one process owns two status items. Tests post events or act as the person through the world,
 * then call settle() to deliver what is due, or advance the clock to reach delayed deliveries.
 * Results are read from what the tap callbacks recorded and from the state of the items and the
 * cursor. Taps are made switched off, so a test has to enable one before posting. A fault is armed
 * by call name just before the call it should hit, and is used up by that call.
 */
#include "Platform/Events/EventSource.h"
#include "Platform/Simulated/Events/SimulatedCursor.h"
#include "Platform/Simulated/Events/SimulatedEventSystem.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class EventsTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedEventSystem events{vell};
    SimulatedCursor cursor{vell};
    // Members are initialised in the order they are declared, so the process must stand before the
    // two items that are added to it.
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID item = addItem(app, "item", 10);
    sim::StatusItemID neighbour = addItem(app, "neighbour", 20);
    EventSource hidSource{EventSourceStateID::hidSystem};
    std::vector<std::string> log;

    // Reads the frame as it is now, so a point taken before an item moves is out of date
    // afterwards.
    Point centreOf(sim::StatusItemID id) const { return {frameOf(id).midX(), frameOf(id).midY()}; }

    // Leaves the type at its default, which the taps watching for null events pick up. The number
    // is what callbacks use to tell one marker from another.
    static Event marker(std::int64_t userData) {
        Event event;
        event.setIntegerField(EventField::eventSourceUserData, userData);
        return event;
    }

    // The window number says which item is meant, so the point may lie elsewhere, as in the drag
    // test. The user data 500 lets the echo test recognise the press when it comes back.
    Event commandPress(sim::StatusItemID id, Point at) const {
        Event press = hidSource.mouseEvent(EventType::leftMouseDown, at, MouseButton::left);
        press.setFlags(EventFlags::command);
        press.setIntegerField(EventField::windowServerWindowNumber, windowOf(id).number);
        press.setIntegerField(EventField::eventSourceUserData, 500);
        return press;
    }

    // The fault hits the next call of that name, so nothing else that makes the same call may come
    // in between. Faults that need a target window are armed directly on the world.
    void arm(const std::string& call, sim::FaultKind kind, Duration delay = {}) {
        world.faults().arm({.call = call, .kind = kind, .delay = delay});
    }
};

// A click delivered the way the system delivers it: an entry marker to the owner, the click to the session once
// the marker is back, and an exit marker once the click has been seen.
TEST_F(EventsTest, MarkersAndTapsCarryAClickThroughItsDeliveryCycle) {
    const auto location = EventTapLocation::process(app);
    // The tag 7 lets the session tap tell this click from others. The taps refer to the click, the
    // exit marker and the flag by reference, so all of them are declared before the taps and
    // outlive them.
    Event click = hidSource.mouseEvent(EventType::leftMouseDown, centreOf(item), MouseButton::left);
    click.setIntegerField(EventField::eventSourceUserData, 7);
    const Event entry = marker(1);
    const Event exit = marker(2);
    bool finished = false;

    // An active tap, because it has to swallow the markers: returning nothing drops the event, and
    // returning it passes it on.
    auto markers = events.createTap(location, EventTapPlacement::headInsert, EventTapOptions::defaultTap,
                                    eventMaskBit(EventType::null), [&](const Event& event) -> std::optional<Event> {
                                        const auto data = event.integerField(EventField::eventSourceUserData);
                                        if (data == 1) {
                                            log.push_back("entry back");
                                            // Posted from inside the callback, so the click cannot
                                            // set out before the entry marker is back.
                                            events.post(click, EventTapLocation::sessionEventTap());
                                            return std::nullopt;
                                        }
                                        if (data == 2) {
                                            log.push_back("exit back");
                                            finished = true;
                                            return std::nullopt;
                                        }
                                        return event;
                                    });
    // Appended at the tail, and listening only, so the nothing it returns does not stop the click
    // from reaching the item.
    auto echo = events.createTap(EventTapLocation::sessionEventTap(), EventTapPlacement::tailAppend,
                                 EventTapOptions::listenOnly, eventMaskBit(EventType::leftMouseDown),
                                 [&](const Event& event) -> std::optional<Event> {
                                     if (event.integerField(EventField::eventSourceUserData) == 7) {
                                         log.push_back("click seen");
                                         // Sends the exit marker to the process where the first
                                         // tap waits, which closes the cycle.
                                         events.post(exit, location);
                                     }
                                     return std::nullopt;
                                 });
    ASSERT_TRUE(markers && echo);
    markers->setEnabled(true);
    echo->setEnabled(true);

    // This one post starts the whole chain. The single settle() must also deliver the events that
    // the callbacks post on the way.
    events.post(entry, location);
    settle();

    EXPECT_TRUE(finished);
    EXPECT_THAT(log, ElementsAre("entry back", "click seen", "exit back"));
    EXPECT_EQ(world.openMenuItem(), item) << "the click reached the item, and a listener cannot drop it";
}

TEST_F(EventsTest, AnActiveTapCanStopACommandDragAndADisabledOneCannot) {
    auto guard = events.createTap(EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert,
                                  EventTapOptions::defaultTap, kAnyMouseEventMask, [&](const Event& event) -> std::optional<Event> {
                                      // Logged before the flags are checked, so the log counts the
                                      // events the tap saw and not just those it dropped. A single
                                      // entry at the end therefore proves that the later presses
                                      // did not reach it.
                                      log.push_back("stopped");
                                      if (hasAll(event.flags(), EventFlags::command)) return std::nullopt;
                                      return event;
                                  });
    const Rect before = frameOf(item);
    EXPECT_FALSE(guard->isEnabled()) << "made switched off";
    guard->setEnabled(true);

    events.post(commandPress(item, centreOf(item)), EventTapLocation::sessionEventTap());
    settle();
    EXPECT_EQ(frameOf(item), before);
    // Dropping an event must not switch the tap off.
    EXPECT_TRUE(guard->isEnabled());

    guard->setEnabled(false);
    EXPECT_FALSE(guard->isEnabled());
    events.post(commandPress(item, centreOf(item)), EventTapLocation::sessionEventTap());
    settle();
    // An item that is held by a drag reports its left edge at -1.
    EXPECT_DOUBLE_EQ(frameOf(item).minX(), -1) << "the item was picked up";
    EXPECT_THAT(log, ElementsAre("stopped"));

    guard->invalidate();
    EXPECT_FALSE(guard->isEnabled());
    // Enabling after invalidate() must have no effect. The press goes to the neighbour, since the
    // first item is still held from the step above.
    guard->setEnabled(true);
    events.post(commandPress(neighbour, centreOf(neighbour)), EventTapLocation::sessionEventTap());
    settle();
    EXPECT_THAT(log, ElementsAre("stopped")) << "an invalidated tap is gone";
}

TEST_F(EventsTest, ASyntheticCommandDragMovesAnItemAndTheMoveIsStored) {
    // Aimed at the item by window number while its point is reckoned from the neighbour. Posting
    // to the process goes past the session, and no dragged event is needed between press and
    // release.
    events.post(commandPress(item, {centreOf(neighbour).x - 20, 5}), EventTapLocation::process(app));
    settle();
    // Built after settle() so that it uses the neighbour's frame as it stands once the item has
    // been lifted. The point is one to the left of that frame, and the window number names the
    // neighbour as the place to drop.
    Event release = hidSource.mouseEvent(EventType::leftMouseUp, {frameOf(neighbour).minX() - 1, 5}, MouseButton::left);
    release.setIntegerField(EventField::windowServerWindowNumber, windowOf(neighbour).number);
    events.post(release, EventTapLocation::process(app));
    settle();

    EXPECT_THAT(barOrder(builtIn), ElementsAre("item", "neighbour"));
    // One more than the 20 the neighbour was added with, which places the item on its left.
    EXPECT_EQ(storedPosition(item), 21);
    EXPECT_EQ(release.integerField(EventField::eventSourceStateID), 1) << "events made from a source carry its state";
}

TEST_F(EventsTest, LostAndDelayedEventsShowAtTheTaps) {
    auto listener = events.createTap(EventTapLocation::process(app), EventTapPlacement::headInsert, EventTapOptions::listenOnly,
                                     eventMaskBit(EventType::null), [&](const Event& event) -> std::optional<Event> {
                                         log.push_back(std::to_string(event.integerField(EventField::eventSourceUserData)));
                                         return event;
                                     });
    listener->setEnabled(true);
    // Used up by marker 1, which is why the second fault can then be armed for marker 2 alone.
    arm("events.post", sim::FaultKind::loseEvent);
    events.post(marker(1), EventTapLocation::process(app));
    arm("events.post", sim::FaultKind::delayEvent, 30ms);
    events.post(marker(2), EventTapLocation::process(app));
    // No fault is left for this one, so it overtakes marker 2. The log reads 3 after settling and
    // 3, 2 once the 30 ms have passed: a delayed event does not hold up those behind it.
    events.post(marker(3), EventTapLocation::process(app));
    settle();
    EXPECT_THAT(log, ElementsAre("3"));
    time.advance(30ms);
    EXPECT_THAT(log, ElementsAre("3", "2"));
}

TEST_F(EventsTest, AnEchoedEventComesBackThroughTheSessionLaterFromTheGivenWindow) {
    std::vector<Event> atSession;
    auto listener = events.createTap(EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert,
                                     EventTapOptions::listenOnly, kAnyMouseEventMask,
                                     [&](const Event& event) -> std::optional<Event> {
                                         atSession.push_back(event);
                                         return event;
                                     });
    listener->setEnabled(true);
    Event press = commandPress(item, centreOf(item));
    // Set to the item's own window first, so that the 777 found in the echo must have come from
    // the fault.
    press.setIntegerField(EventField::windowUnderMousePointer, windowOf(item).number);
    world.faults().arm({.call = "events.post", .kind = sim::FaultKind::echoEvent, .target = 777, .delay = 30ms});
    events.post(press, EventTapLocation::process(app));
    settle();
    EXPECT_TRUE(atSession.empty()) << "the event itself went to the process";
    time.advance(30ms);
    ASSERT_EQ(atSession.size(), 1u);
    const Event& echo = atSession.front();
    // The echo is the same event by identity, with its user data and window number kept. Only the
    // two fields for the window under the pointer are expected to change, including one the press
    // did not set.
    EXPECT_EQ(echo.identity(), press.identity());
    EXPECT_EQ(echo.integerField(EventField::eventSourceUserData), 500);
    EXPECT_EQ(echo.integerField(EventField::windowUnderMousePointer), 777);
    EXPECT_EQ(echo.integerField(EventField::windowUnderMousePointerThatCanHandleThisEvent), 777);
    EXPECT_EQ(echo.integerField(EventField::windowServerWindowNumber), windowOf(item).number);
}

TEST_F(EventsTest, AProcessThatStoppedAnsweringHoldsWhatIsPostedToItUntilItAnswers) {
    int seen = 0;
    auto tap = events.createTap(EventTapLocation::process(app), EventTapPlacement::headInsert, EventTapOptions::listenOnly,
                                eventMaskBit(EventType::null), [&](const Event& event) -> std::optional<Event> {
                                    ++seen;
                                    return event;
                                });
    tap->setEnabled(true);
    world.setUnresponsive(app, true);
    events.post(marker(1), EventTapLocation::process(app));
    // Waiting alone must neither deliver nor discard the event. It arrives once, after the process
    // answers again.
    time.advance(5s);
    EXPECT_EQ(seen, 0);
    world.setUnresponsive(app, false);
    settle();
    EXPECT_EQ(seen, 1);
}

TEST_F(EventsTest, TheCursorMovesHidesAndCountsAndOnlyThePersonsInputIsInput) {
    EXPECT_EQ(cursor.warp({100, 200}), CGError::success);
    EXPECT_EQ(cursor.location(), (Point{100, 200}));
    events.post(hidSource.mouseEvent(EventType::mouseMoved, {300, 5}, MouseButton::left), EventTapLocation::sessionEventTap());
    settle();
    EXPECT_EQ(cursor.location(), (Point{300, 5})) << "a mouse event posted to the session moves the pointer";

    // Hiding is counted: two hides and one show leave one hide outstanding, so the cursor stays
    // hidden until the second show.
    cursor.hide();
    cursor.hide();
    cursor.show();
    EXPECT_FALSE(cursor.isVisible());
    cursor.show();
    EXPECT_TRUE(cursor.isVisible());

    // An event of no source stands where the pointer is, and there is none while the pointer cannot be read.
    const auto pointer = events.createEvent();
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->location(), (Point{300, 5}));
    EXPECT_EQ(pointer->type(), EventType::null);
    // A missing value, a wrong type and an error code must all end in no event, rather than one
    // placed at a made-up point. The fault is armed anew for each round because one call uses it
    // up.
    for (const sim::FaultKind kind : {sim::FaultKind::missingValue, sim::FaultKind::wrongType, sim::FaultKind::errorCode}) {
        arm("cursor.location", kind);
        EXPECT_FALSE(events.createEvent()) << static_cast<int>(kind);
    }
    time.advance(4s);
    // With no type given, the answer covers input of any kind. The mouse move posted earlier was
    // not the person's, so the full 4 seconds count from the start.
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(EventSourceStateID::combinedSession, std::nullopt), 4);
    // Marked as coming from the user, unlike events posted through the event system, so it
    // restarts the clock for key presses.
    world.post(Event(EventType::keyDown), sim::TapLocation::session(), sim::InputOrigin::user);
    time.advance(1500ms);
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(EventSourceStateID::combinedSession, EventType::keyDown), 1.5);
    // No left press has happened, so the time runs from the start: 4 plus 1.5 seconds. The key
    // press does not shorten it.
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(EventSourceStateID::combinedSession, EventType::leftMouseDown), 5.5);
    // Several types asked at once answer for the latest of them.
    const EventMask keyOrPress = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::leftMouseDown);
    // The smaller of 1.5 for the key and 5.5 for the press. The mouse mask below leaves the key
    // out and so gives 5.5.
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventOfTypes(EventSourceStateID::combinedSession, keyOrPress), 1.5);
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventOfTypes(EventSourceStateID::combinedSession, kAnyMouseEventMask), 5.5);
}

TEST_F(EventsTest, ThePersonsHandsReadTheSameThroughEverySourceStateAndSyntheticEventsLeaveThemAlone) {
    const std::vector<EventSourceStateID> states = {EventSourceStateID::privateState,
                                                    EventSourceStateID::combinedSession, EventSourceStateID::hidSystem};
    world.hold(EventFlags::shift | EventFlags::command);
    world.holdButton(0);
    // Button 31 is the highest one that can be held. The loop below checks 0 to 31, and asking for
    // 32 must answer false.
    world.holdButton(31);
    events.post(Event(EventType::mouseMoved, {40, 40}), EventTapLocation::sessionEventTap());
    time.advance(2s);
    // Happens 2 seconds in, so after another half second the scroll is 0.5 old, while the mouse
    // move still counts 2.5 from the start.
    world.scroll(0, -3);
    time.advance(500ms);
    for (const auto state : states) {
        EXPECT_EQ(events.flagsState(state), EventFlags::shift | EventFlags::command);
        for (std::uint32_t button = 0; button < 32; ++button) {
            EXPECT_EQ(events.buttonState(state, button), button == 0 || button == 31) << button;
        }
        EXPECT_FALSE(events.buttonState(state, 32));
        EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(state, EventType::scrollWheel), 0.5);
        EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(state, EventType::mouseMoved), 2.5)
            << "a posted mouse-moved event is not the person's";
    }
    // The person's own move, in contrast to the posted one: it brings the time since the last move
    // to zero and takes the pointer along.
    world.moveMouse({60, 8});
    settle();
    EXPECT_DOUBLE_EQ(events.secondsSinceLastEventType(EventSourceStateID::combinedSession, EventType::mouseMoved), 0);
    EXPECT_EQ(cursor.location(), (Point{60, 8}));
    // Lets go of the held modifier keys and the buttons together.
    world.releaseEverything();
    EXPECT_EQ(events.flagsState(EventSourceStateID::combinedSession), EventFlags{});
    EXPECT_FALSE(events.buttonState(EventSourceStateID::combinedSession, 0));
}

TEST_F(EventsTest, AFailedTapCallMakesNoTap) {
    arm("events.createTap", sim::FaultKind::errorCode);
    // Failure shows as an empty result, so callers have to test it before they enable the tap.
    EXPECT_FALSE(events.createTap(EventTapLocation::sessionEventTap(), EventTapPlacement::headInsert,
                                  EventTapOptions::listenOnly, kAnyMouseEventMask, [](const Event& event) { return event; }));
}

TEST_F(EventsTest, EventSourcesCarryTheirStateAndTheirMakingCanFail) {
    for (const auto state : {EventSourceStateID::privateState, EventSourceStateID::combinedSession,
                             EventSourceStateID::hidSystem}) {
        const auto source = events.createEventSource(state);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->stateID(), state);
        // Events take over the state of the source that made them, stored as the number behind the
        // enumerator.
        EXPECT_EQ(source->mouseEvent(EventType::mouseMoved, {1, 2}, MouseButton::left)
                      .integerField(EventField::eventSourceStateID),
                  static_cast<std::int64_t>(state));
    }
    arm("events.createSource", sim::FaultKind::errorCode);
    EXPECT_FALSE(events.createEventSource(EventSourceStateID::combinedSession));
    EXPECT_TRUE(events.createEventSource(EventSourceStateID::combinedSession)) << "the fault was for one call";
    // 7 is forced into the enumeration by the cast. An unknown state must give no source even with
    // no fault armed.
    EXPECT_FALSE(events.createEventSource(static_cast<EventSourceStateID>(7))) << "no such state";
}

}  // namespace
}  // namespace vell
