#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <vector>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What a tap at the hardware's door saw: the event's type and whether the button was down as it passed.
struct Seen {
    EventType type;
    bool held;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "type " << static_cast<int>(seen.type) << (seen.held ? " held" : " up");
}

class WorldHandTest : public WorldTest {
protected:
    DisplayID display = world.attachDisplay(plainDisplay());
    StatusItemID item = addItem(launch("com.example.alpha"), "a", 10);

    // Records every mouse event that enters, with the state of `button` as the taps find it.
    TapID watch(std::uint32_t button) {
        return world.addTap({TapLocation::hid(), TapPlacement::tailAppend, TapOptions::listenOnly, kAnyMouseEventMask},
                            [this, button](const Event& event, TapVerdict verdict) {
                                seen.push_back({event.type(), world.isButtonHeld(button)});
                                verdict(event);
                            });
    }
    void finishTheHandsWork() {
        time.advance(10 * World::kHandMoment);
        settle();
    }

    std::vector<Seen> seen;
};

struct HandCase {
    const char* name;
    std::uint32_t button;
    std::function<void()> act;
    std::vector<Seen> expected;
    friend void PrintTo(const HandCase& handCase, std::ostream* out) { *out << handCase.name; }
};

// As on a real Mac, the button is down in the state the clean-up of a drag polls from the moment the press enters
// to the moment the release does: the taps find it down on the press and the drags, and up on the release.
TEST_F(WorldHandTest, ThePersonsPressHoldsItsButtonUntilTheirRelease) {
    const std::vector<HandCase> cases{
        {"a drag of the pointer", 0, [this] { world.dragPointer({300, 300}, {400, 300}, 2, {}); },
         {{EventType::leftMouseDown, true}, {EventType::leftMouseDragged, true}, {EventType::leftMouseDragged, true},
          {EventType::leftMouseUp, false}}},
        {"a Command-drag of an item", 0, [this] { world.commandDrag(item, 200); },
         {{EventType::leftMouseDown, true}, {EventType::leftMouseDragged, true}, {EventType::leftMouseUp, false}}},
        {"a right press and release a moment apart", 1,
         [this] {
             world.post(Event(EventType::rightMouseDown, {300, 300}), TapLocation::hid(), InputOrigin::user);
             settle();
             world.post(Event(EventType::rightMouseUp, {300, 300}), TapLocation::hid(), InputOrigin::user);
         },
         {{EventType::rightMouseDown, true}, {EventType::rightMouseUp, false}}},
    };
    for (const HandCase& handCase : cases) {
        SCOPED_TRACE(handCase.name);
        seen.clear();
        const TapID tap = watch(handCase.button);
        handCase.act();
        finishTheHandsWork();
        world.removeTap(tap);
        EXPECT_THAT(seen, ElementsAreArray(handCase.expected));
        EXPECT_FALSE(world.isButtonHeld(handCase.button)) << "let go once the hand is done";
    }
}

// `hold` and the hand press one and the same button: a click's release lets go of a button held before, a button
// it never touched stays held, and letting go while the hand still presses leaves it up for the rest of the drag.
TEST_F(WorldHandTest, HoldingAndTheHandShareTheButtons) {
    world.holdButton(0);
    world.holdButton(2);
    world.click({300, 300}, MouseButton::left, 1, {});
    settle();
    EXPECT_FALSE(world.isButtonHeld(0));
    EXPECT_TRUE(world.isButtonHeld(2));

    watch(0);
    world.dragPointer({300, 300}, {400, 300}, 2, {});
    settle();
    world.releaseButton(0);
    finishTheHandsWork();
    EXPECT_THAT(seen, ElementsAre(Seen{EventType::leftMouseDown, true}, Seen{EventType::leftMouseDragged, false},
                                  Seen{EventType::leftMouseDragged, false}, Seen{EventType::leftMouseUp, false}));
}

// Only the person's hands move the buttons: a process's synthetic press and release leave them as they are, and a
// press of a button no mouse has changes none.
TEST_F(WorldHandTest, SyntheticPressesAndButtonsNoMouseHasChangeNothing) {
    world.post(Event::mouse(EventType::leftMouseDown, {300, 300}, MouseButton::left), TapLocation::session());
    world.holdButton(1);
    world.post(Event::mouse(EventType::rightMouseUp, {300, 300}, MouseButton::right), TapLocation::session());
    Event beyond(EventType::otherMouseDown, {300, 300});
    beyond.setIntegerField(EventField::mouseEventButtonNumber, std::int64_t{1} << 32);
    world.post(beyond, TapLocation::hid(), InputOrigin::user);
    Event third = Event::mouse(EventType::otherMouseDown, {300, 300}, MouseButton::center);
    world.post(third, TapLocation::hid(), InputOrigin::user);
    settle();
    EXPECT_FALSE(world.isButtonHeld(0));
    EXPECT_TRUE(world.isButtonHeld(1));
    EXPECT_TRUE(world.isButtonHeld(2)) << "the person's press of the middle button";
    for (std::uint32_t button = 3; button < World::kMouseButtonCount; ++button)
        EXPECT_FALSE(world.isButtonHeld(button)) << button;
}

}  // namespace
}  // namespace vell::sim::test
