/*
 * Checks a move gesture in two stages: first the pure list of steps from press to release, then
 * the events that a simulated Mac makes for such steps. The step tests need no platform, while the
 * event tests share a fixture holding the simulated event system, one source and one item.
 * Creation is checked both when it succeeds and when the system refuses it.
 */
#include "Vell/ItemManager/Moves/MoveGesture.h"

#include "Vell/ItemManager/Common/EventError.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Vell/ItemManager/TestItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using Step = MoveGesture::Step;

TEST(MoveGestureTest, AGestureIsAPressEvenDraggedStepsTheEndAndARelease) {
    // Three steps cut the path into four equal parts: (500 - 100) / 4 = 100, hence drags at 200,
    // 300 and 400. The end gets a drag of its own before the release there.
    EXPECT_THAT(MoveGesture::steps(3, {100, 20}, {500, 20}),
                ElementsAre(Step{MoveSubtype::mouseDown, {100, 20}}, Step{MoveSubtype::mouseDragged, {200, 20}},
                            Step{MoveSubtype::mouseDragged, {300, 20}}, Step{MoveSubtype::mouseDragged, {400, 20}},
                            Step{MoveSubtype::mouseDragged, {500, 20}}, Step{MoveSubtype::mouseUp, {500, 20}}));
    // Counts below one act as one, which leaves a single drag at the midpoint, (50, 20), before
    // the end.
    for (const int count : {0, 1, -4}) {
        EXPECT_THAT(MoveGesture::steps(count, {0, 10}, {100, 30}),
                    ElementsAre(Step{MoveSubtype::mouseDown, {0, 10}}, Step{MoveSubtype::mouseDragged, {50, 20}},
                                Step{MoveSubtype::mouseDragged, {100, 30}}, Step{MoveSubtype::mouseUp, {100, 30}}))
            << count;
    }
}

class MoveEventTest : public sim::test::SimulatedMacTest {
protected:
    EventSystem& events = platform.events();
    const EventSource source{EventSourceStateID::hidSystem};
    const MenuBarItem item = itemWithTag({MenuBarItemTag::Namespace::string("com.example.app"), "Item"});
};

TEST_F(MoveEventTest, MoveEventsCarryTheirIdentityTheWindowAndOnlyTheirFlags) {
    const Event press = makeMoveEvent(events, source, EventType::leftMouseDown, {10, 2}, EventFlags::command, 77, item);
    const Event release = makeMoveEvent(events, source, EventType::leftMouseUp, {10, 2}, EventFlags{}, 78, item);
    EXPECT_EQ(press.flags(), EventFlags::command);
    EXPECT_EQ(release.flags(), EventFlags{});
    // The event's own identity travels in its user data, so two events for the same item can be
    // told apart.
    EXPECT_EQ(press.integerField(EventField::eventSourceUserData), static_cast<std::int64_t>(press.identity()));
    EXPECT_NE(press.integerField(EventField::eventSourceUserData), release.integerField(EventField::eventSourceUserData));
    // All three window fields must name the window passed in.
    for (const auto field : {EventField::windowUnderMousePointer, EventField::windowUnderMousePointerThatCanHandleThisEvent,
                             EventField::windowServerWindowNumber}) {
        EXPECT_EQ(press.integerField(field), 77);
        EXPECT_EQ(release.integerField(field), 78);
    }
    // The raw value of the HID system state, taken from `source`.
    EXPECT_EQ(press.integerField(EventField::eventSourceStateID), 1);
}

TEST_F(MoveEventTest, AnEventTheSystemCannotMakeIsAnEventCreationFailureOfTheItem) {
    // The armed fault hits one creation only; the second call below relies on that.
    world.faults().arm({.call = "events.createEvent", .kind = sim::FaultKind::errorCode});
    try {
        makeMoveEvent(events, source, EventType::leftMouseDown, {10, 2}, EventFlags::command, 77, item);
        ADD_FAILURE() << "made";
    } catch (const EventError& error) {
        EXPECT_EQ(error.kind(), EventError::Kind::eventCreationFailure);
        EXPECT_EQ(error.item(), item);
    }
    EXPECT_NO_THROW(makeMoveEvent(events, source, EventType::leftMouseDown, {10, 2}, EventFlags::command, 77, item))
        << "the next is made";
}

}  // namespace
}  // namespace vell::test
