/*
 * Checks how the world routes typed keys between hot keys and the frontmost application, and which
 * process may hold a combination. A listen-only tap at the frontmost process and the registration
 * callbacks append to two lists, which are compared after typing and settling. Holding and giving
 * back are checked through the returned status.
 */
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

constexpr std::uint32_t kSpace = 49;
const HotKeyCombination kCommandSpace{kSpace, vell::carbonModifiers::cmdKey};
constexpr EventMask kKeyMask = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp);

// The person at the keyboard of a Mac where one application is frontmost and another holds a hot key.
class WorldHotKeyTest : public WorldTest {
protected:
    // The body runs after the member initializers below, so both processes are already launched
    // when one of them is activated and tapped.
    WorldHotKeyTest() {
        world.activate(frontmost);
        world.addTap({TapLocation::process(frontmost), TapPlacement::headInsert, TapOptions::listenOnly, kKeyMask},
                     [this](const Event& event, TapVerdict verdict) {
                         // The mask takes key downs and key ups, so one typed key that gets here
                         // adds its code twice.
                         keysAtFrontmost.push_back(event.integerField(EventField::keyboardEventKeycode));
                         verdict(event);
                     });
    }

    HotKeyRegistration registerFor(Pid owner, HotKeyCombination combination, std::uint32_t id) {
        return world.registerHotKey(owner, combination, {0x74657374, id}, [this, owner](HotKeyEvent::Kind kind, EventHotKeyID hotKey) {
            hotKeyEvents.push_back({owner, kind, hotKey.id});
        });
    }

    struct Received {
        Pid owner;
        HotKeyEvent::Kind kind;
        std::uint32_t id;
        bool operator==(const Received&) const = default;
    };

    DisplayID display = world.attachDisplay(plainDisplay());
    Pid frontmost = launch("com.example.editor");
    Pid registrant = launch("com.example.launcher");
    std::vector<std::int64_t> keysAtFrontmost;
    std::vector<Received> hotKeyEvents;
};

// Command-Space matches the registration and gives a pressed and a released event, with nothing at
// the frontmost process. Command-Option-Space has one modifier too many, so it passes through as
// 49, 49, and the plain key 12 follows as 12, 12.
TEST_F(WorldHotKeyTest, AHeldCombinationGoesToItsRegistrantAndAnyOtherToTheFrontmostApplication) {
    ASSERT_EQ(registerFor(registrant, kCommandSpace, 7).status, hotKeyStatus::noErr);

    world.typeKey(kSpace, EventFlags::command);
    world.typeKey(kSpace, EventFlags::command | EventFlags::option);
    world.typeKey(12, {});
    settle();

    EXPECT_THAT(hotKeyEvents, ::testing::ElementsAre(Received{registrant, HotKeyEvent::Kind::pressed, 7},
                                                     Received{registrant, HotKeyEvent::Kind::released, 7}));
    EXPECT_THAT(keysAtFrontmost, ::testing::ElementsAre(kSpace, kSpace, 12, 12));
    EXPECT_EQ(world.timeSinceUserInput(eventMaskBit(EventType::keyDown)), Duration::zero()) << "the person typed";
}

TEST_F(WorldHotKeyTest, ACombinationIsHeldByOneProcessUntilItGivesItBackOrQuits) {
    const HotKeyRegistration first = registerFor(registrant, kCommandSpace, 1);
    ASSERT_TRUE(first.reference);
    // A refused registration returns no reference, and a process cannot give back a combination
    // that another one holds, even with the right reference.
    EXPECT_EQ(registerFor(frontmost, kCommandSpace, 2), (HotKeyRegistration{hotKeyStatus::eventHotKeyExistsErr, {}}));
    EXPECT_EQ(world.unregisterHotKey(frontmost, *first.reference), hotKeyStatus::eventHotKeyInvalidErr);

    EXPECT_EQ(world.unregisterHotKey(registrant, *first.reference), hotKeyStatus::noErr);
    const HotKeyRegistration second = registerFor(frontmost, kCommandSpace, 2);
    EXPECT_EQ(second.status, hotKeyStatus::noErr);
    // Nothing is unregistered here: quitting alone must free the combination, or the next
    // registration would be refused.
    world.quit(frontmost);
    EXPECT_EQ(registerFor(registrant, kCommandSpace, 3).status, hotKeyStatus::noErr);
}

}  // namespace
}  // namespace vell::sim::test
