/*
 * Checks how events are posted, named and told apart. Listen-only taps stand at four stops on an
 * event's route and note their names in one shared list, so after each post the list shows where
 * the event entered and which stops it passed. The other tests cover the names of event types,
 * including numbers that belong to no known type, and the fields that decide whether two synthetic
 * events are the same.
 */
#include "Vell/ItemManager/Moves/EventPosting.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Items/ItemModelFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// Every place an event can stop on its way, each with a listener that notes what reached it.
class EventPostingTest : public ItemModelTest {
protected:
    // Runs after all members are built, so the list the listeners write to already exists. Each
    // listener keeps its own copy of the stop's name.
    EventPostingTest() {
        for (const auto& [name, location] : stops) {
            world.addTap({location, sim::TapPlacement::headInsert, sim::TapOptions::listenOnly, kAnyMouseEventMask},
                         [this, name](const Event&, sim::TapVerdict) { reached.push_back(name); });
        }
    }

    sim::Pid app = launch("com.example.app");
    // In the order an event from the HID tap would pass them. An event posted further along skips
    // the stops before it: one sent to the session tap reaches session and annotated, but not hid.
    // The last stop needs the application above to be launched first.
    const std::vector<std::pair<std::string, sim::TapLocation>> stops = {
        {"hid", sim::TapLocation::hid()},
        {"session", sim::TapLocation::session()},
        {"annotated", sim::TapLocation::annotatedSession()},
        {"app", sim::TapLocation::process(app)},
    };
    std::vector<std::string> reached;
    CategoryLogLines logLines{"MenuBarItemManager"};
};

TEST_F(EventPostingTest, APostLogsItsTypeAndDestinationAndGoesOnlyWhereItWasSent) {
    struct Case {
        EventType type;
        EventTapLocation destination;
        std::string line;
        std::vector<std::string> reached;
    };
    // Aimed at no window, a routed event ends with the window server, which nobody here listens to.
    const std::vector<Case> cases = {
        {EventType::leftMouseDown, EventTapLocation::process(app),
         "DEBUG Posting leftMouseDown event to PID " + std::to_string(app), {"app"}},
        {EventType::leftMouseUp, EventTapLocation::sessionEventTap(),
         "DEBUG Posting leftMouseUp event to session event tap", {"session", "annotated"}},
        {EventType::mouseMoved, EventTapLocation::hidEventTap(),
         "DEBUG Posting mouseMoved event to HID event tap", {"hid", "session", "annotated"}},
        {EventType::leftMouseDragged, EventTapLocation::annotatedSessionEventTap(),
         "DEBUG Posting leftMouseDragged event to annotated session event tap", {"annotated"}},
    };
    for (const Case& c : cases) {
        // Both records are per case: the list is cleared here, and the log lines are those since
        // the previous look. Settling before the checks lets the listeners run.
        reached.clear();
        post(platform.events(), Event::mouse(c.type, {-500, -500}, MouseButton::left), c.destination);
        settle();
        EXPECT_THAT(logLines.sinceLastLook(), ElementsAre(c.line)) << c.line;
        EXPECT_EQ(reached, c.reached) << c.line;
    }
}

TEST(EventTypeNameTest, NamesTheKnownTypesAndCallsTheRestUnknown) {
    // The numbers are raw event type values. Those in the gaps, such as 8 and 28, must give the
    // unknown name, and so must 4294967293, which lies just below the two tap-disabled types at
    // the top of the 32-bit range.
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0, "null event"},          {1, "leftMouseDown event"},     {2, "leftMouseUp event"},
        {3, "rightMouseDown event"}, {4, "rightMouseUp event"},     {5, "mouseMoved event"},
        {6, "leftMouseDragged event"}, {7, "rightMouseDragged event"}, {8, "unknown event"},
        {10, "keyDown event"},       {11, "keyUp event"},           {12, "flagsChanged event"},
        {22, "scrollWheel event"},   {23, "tabletPointer event"},   {24, "tabletProximity event"},
        {25, "otherMouseDown event"}, {26, "otherMouseUp event"},   {27, "otherMouseDragged event"},
        {28, "unknown event"},       {4294967293u, "unknown event"},
        {4294967294u, "tapDisabledByTimeout event"}, {4294967295u, "tapDisabledByUserInput event"},
    };
    for (const auto& [value, name] : cases) EXPECT_EQ(eventTypeName(static_cast<EventType>(value)), name) << value;
}

TEST(SyntheticEventIdentityTest, EveryIdentityFieldTellsEventsApart) {
    // Both the set of fields and their order are fixed here, so adding an identity field means
    // changing this list as well.
    EXPECT_THAT(eventIdentityFields, ElementsAre(static_cast<EventField>(42), static_cast<EventField>(91),
                                                 static_cast<EventField>(92), static_cast<EventField>(51)));
    Event original(EventType::leftMouseDown);
    for (EventField field : eventIdentityFields) original.setIntegerField(field, 7);
    EXPECT_TRUE(isSameSyntheticEvent(original, Event(original)));
    for (EventField field : eventIdentityFields) {
        // Each round starts from a fresh copy, so exactly one field differs, 8 against 7. A
        // comparison that skipped that field would call the events the same and fail here.
        Event other = original;
        other.setIntegerField(field, 8);
        EXPECT_FALSE(isSameSyntheticEvent(original, other)) << static_cast<std::uint32_t>(field);
    }
}

}  // namespace
}  // namespace vell::test
