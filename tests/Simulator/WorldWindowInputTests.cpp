/*
 * Drives a simulated person's mouse and keyboard and checks what one connected application, kVell,
 * is told about them. Windows are opened through service calls, input goes in through world, and
 * settle() runs before the resulting pushes are read with handed() or typed(). Pushes pile up
 * during a test, so a step that must see only its own events clears them first. Finder is in front
 * when each fixture test begins, so activation has to be caused by the test itself. The last test
 * stands apart and checks the table from characters to keys without a world.
 */
#include "Simulator/Protocol/Codec.h"
#include "tests/Simulator/ConnectedApplicationFixture.h"

#include <gmock/gmock.h>

namespace vell::sim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using nlohmann::json;

// What a window event push said: the window, the event's type, where in the window, its click state and flags.
struct Handed {
    WindowNumber window;
    EventType type;
    // Measured from the window's top left corner, and outside the window's size during a drag or
    // on an exit.
    Point location;
    // 0 for moves, scrolls and keys, and for presses posted without a count.
    std::int64_t clickState;
    EventFlags flags;
    // ElementsAre compares with this, so all five fields must match, flags included.
    bool operator==(const Handed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a match fails, so it has to stay in the
// namespace of Handed.
void PrintTo(const Handed& handed, std::ostream* out) {
    *out << "window " << handed.window << " type " << static_cast<int>(handed.type) << " at " << handed.location.x
         << "," << handed.location.y << " click " << handed.clickState << " flags " << static_cast<std::uint64_t>(handed.flags);
}

// The person's mouse and keyboard over the windows of an application that joined the Mac.
class WorldWindowInputTest : public ConnectedApplicationTest {
protected:
    static constexpr Pid kVell = 90001;

    // The member initialisers below run before this body, so Vell's window is already open when
    // Finder comes to the front.
    WorldWindowInputTest() { world.activate(finder); }

    // Returns 0 when the service refuses. The failure is recorded with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    WindowNumber orderIn(Rect bounds, WindowLevel level = windowLevels::normal, bool ignoresMouse = false,
                         bool preventsActivation = false) {
        const Reply opened = service.handle(vell, "windowServer.orderInWindow",
                                            {{"title", "Window"},
                                             {"bounds", codec::encode(bounds)},
                                             {"level", level},
                                             {"ignoresMouseEvents", ignoresMouse},
                                             {"preventsActivation", preventsActivation}});
        EXPECT_TRUE(opened.ok()) << opened.message;
        return opened.ok() ? opened.result.get<WindowNumber>() : 0;
    }
    // Reads the pushes without using them up: a second call returns the same events again,
    // followed by any newer ones, until pushes is cleared.
    std::vector<Handed> handed() const {
        std::vector<Handed> events;
        for (const json& push : pushesOf(kVell, "windowEvent")) {
            const WindowEvent event = codec::decodeWindowEvent(push);
            events.push_back({event.window, event.event.type(), event.location,
                              event.event.integerField(EventField::mouseEventClickState), event.event.flags()});
        }
        return events;
    }
    // Compares places in the front-to-back list. A window that is not listed counts as behind
    // every listed one.
    bool isInFront(WindowNumber front, WindowNumber back) const {
        const auto& stack = world.windows().frontToBack();
        return std::find(stack.begin(), stack.end(), front) < std::find(stack.begin(), stack.end(), back);
    }
    // Takes key presses only, so a keystroke gives one entry and not a second for its release. A
    // key that types nothing gives an empty string.
    std::vector<std::string> typed() const {
        std::vector<std::string> characters;
        for (const json& push : pushesOf(kVell, "windowEvent")) {
            const WindowEvent event = codec::decodeWindowEvent(push);
            if (event.event.type() == EventType::keyDown) characters.push_back(event.event.unicodeString());
        }
        return characters;
    }

    // Members are initialised in this order, and it matters: orderIn() for the window needs the
    // vell session from the line above it.
    DisplayID display = world.attachDisplay(plainDisplay());
    Pid finder = launch("com.apple.finder");
    SessionId vell = connect(kVell, "com.dravik.Vell");
    // Covers x from 100 to 400 and y from 200 to 400, so a place in it is the screen point less
    // (100, 200).
    WindowNumber window = orderIn(makeRect(100, 200, 300, 200));
};

TEST_F(WorldWindowInputTest, ThePersonsClicksReachTheWindowUnderThemAtTheirPlaceInItWithCountAndModifiers) {
    // A count of 2 makes two full press and release pairs, with click states 1 and then 2. The
    // place is 130 - 100 = 30 and 220 - 200 = 20.
    world.click({130, 220}, MouseButton::left, 2, EventFlags::command);
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::leftMouseDown, {30, 20}, 1, EventFlags::command},
                                      Handed{window, EventType::leftMouseUp, {30, 20}, 1, EventFlags::command},
                                      Handed{window, EventType::leftMouseDown, {30, 20}, 2, EventFlags::command},
                                      Handed{window, EventType::leftMouseUp, {30, 20}, 2, EventFlags::command}));

    pushes.clear();
    // Just inside the far corner: 399 - 100 = 299 and 399 - 200 = 199.
    world.moveMouse({399, 399});
    // A scroll names no place of its own, so it is expected where the move left the pointer, at
    // (299, 199).
    world.scroll(0, -3);
    world.click({150, 250}, MouseButton::right, 1, {});
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::mouseMoved, {299, 199}, 0, {}},
                                      Handed{window, EventType::scrollWheel, {299, 199}, 0, {}},
                                      Handed{window, EventType::rightMouseDown, {50, 50}, 1, {}},
                                      Handed{window, EventType::rightMouseUp, {50, 50}, 1, {}}));
}

TEST_F(WorldWindowInputTest, OnlyTheFrontmostWindowThereThatTakesTheMouseGetsIt) {
    // Lies over the clicked point at a higher level, so only its ignoring the mouse lets the click
    // through to the window below.
    const WindowNumber passThrough = orderIn(makeRect(100, 200, 50, 50), windowLevels::popUpMenu, true);
    world.click({110, 210}, MouseButton::left, 1, {});
    settle();
    EXPECT_EQ(handed().front().window, window) << "through the window that ignores the mouse, " << passThrough;

    pushes.clear();
    const WindowNumber panel = orderIn(makeRect(100, 200, 50, 50), windowLevels::status);
    world.click({110, 210}, MouseButton::left, 1, {});
    settle();
    // The last push is read, since the window under the pointer before may first be told that the
    // pointer left it.
    EXPECT_EQ(handed().back().window, panel) << "the higher level";

    pushes.clear();
    // One level above popUpMenu and large enough to cover the click, so this window of Finder's
    // takes it. The pointer has not moved, yet the panel is told of an exit at (110 - 100, 210 -
    // 200).
    world.openWindow(finder, "Recents", makeRect(0, 0, 1000, 800), {.level = windowLevels::popUpMenu + 1});
    world.click({110, 210}, MouseButton::left, 1, {});
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{panel, EventType::mouseExited, {10, 10}, 0, {}}))
        << "another application's window in front: only that the pointer left the panel for it";
}

TEST_F(WorldWindowInputTest, TheTapsAndMonitorsSeeTheEventFirstAndMayKeepItFromTheWindow) {
    // The mask holds the press alone. The release is not monitored, but it still has to queue
    // behind the undecided press so that the order is kept.
    const Reply monitor = service.handle(vell, "events.addMonitor",
                                         {{"scope", "local"}, {"mask", static_cast<std::uint64_t>(eventMaskBit(EventType::leftMouseDown))}});
    ASSERT_TRUE(monitor.ok()) << monitor.message;
    world.click({130, 220}, MouseButton::left, 1, {});
    settle();
    EXPECT_THAT(handed(), IsEmpty()) << "the press waits for the monitor, and the release behind it";
    const auto tapped = pushesOf(kVell, "tap");
    ASSERT_EQ(tapped.size(), 1u);
    // The verdict names the press by the sequence its tap push carried, and a null event drops it.
    // That frees the release, which then reaches the window alone.
    ASSERT_TRUE(service.handle(vell, "events.tapVerdict", {{"sequence", tapped.front().at("sequence")}, {"event", nullptr}}).ok());
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::leftMouseUp, {30, 20}, 1, {}})) << "the press dropped";
}

TEST_F(WorldWindowInputTest, APressActivatesTheApplicationAndRaisesTheWindowUnlessItIsANonActivatingPanel) {
    // Differs from the fixture's window in preventsActivation, which is what keeps Finder in front
    // after the click.
    const WindowNumber panel = orderIn(makeRect(600, 200, 100, 100), windowLevels::normal, false, true);
    world.click({650, 250}, MouseButton::left, 1, {});
    settle();
    EXPECT_EQ(world.frontmost(), finder) << "a non-activating panel leaves the front application in front";
    EXPECT_EQ(handed().back().window, panel);

    // The panel was opened later and so starts in front. Without this check, the raise tested
    // below could pass with nothing having moved.
    ASSERT_TRUE(isInFront(panel, window));
    world.click({130, 220}, MouseButton::left, 1, {});
    settle();
    EXPECT_EQ(world.frontmost(), kVell);
    EXPECT_TRUE(isInFront(window, panel)) << "the clicked window comes to the front of its level";
}

TEST_F(WorldWindowInputTest, ADragThatLeavesTheWindowStaysWithItUntilTheRelease) {
    // These events are posted one by one instead of through click(), so no click count is set and
    // the click state stays 0. The press is at (290, 190), inside the 300 by 200 window.
    world.post(Event::mouse(EventType::leftMouseDown, {390, 390}, MouseButton::left), TapLocation::hid(), InputOrigin::user);
    // Outside the window: 600 - 100 = 500 and 500 - 200 = 300. The press decides who gets it, and
    // no exit is reported while the button is held.
    world.post(Event::mouse(EventType::leftMouseDragged, {600, 500}, MouseButton::left), TapLocation::hid(), InputOrigin::user);
    world.post(Event::mouse(EventType::leftMouseUp, {610, 510}, MouseButton::left), TapLocation::hid(), InputOrigin::user);
    // With the button up, the place decides again. No window of Vell's lies there, so the drag
    // itself is not delivered and the window gets the exit that was held back.
    world.post(Event::mouse(EventType::leftMouseDragged, {620, 520}, MouseButton::left), TapLocation::hid(), InputOrigin::user);
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::leftMouseDown, {290, 190}, 0, {}},
                                      Handed{window, EventType::leftMouseDragged, {500, 300}, 0, {}},
                                      Handed{window, EventType::leftMouseUp, {510, 310}, 0, {}},
                                      Handed{window, EventType::mouseExited, {520, 320}, 0, {}}))
        << "after the release, only that the pointer is out";
}

TEST_F(WorldWindowInputTest, ThePersonsPointerDragReachesTheWindowUnderItStepByStepWithTheModifiersHeld) {
    // Three steps over a distance of (60, 30) move (20, 10) each, giving window places (30, 20),
    // (50, 30) and (70, 40). Only the press happens at once.
    world.dragPointer({110, 210}, {170, 240}, 3, EventFlags::option);
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::leftMouseDown, {10, 10}, 0, EventFlags::option}))
        << "each later step a hand's moment after the one before";
    // Three drags and the release, one hand's moment apart, need four moments. The release comes
    // at the place of the last drag.
    time.advance(4 * World::kHandMoment);
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::leftMouseDown, {10, 10}, 0, EventFlags::option},
                                      Handed{window, EventType::leftMouseDragged, {30, 20}, 0, EventFlags::option},
                                      Handed{window, EventType::leftMouseDragged, {50, 30}, 0, EventFlags::option},
                                      Handed{window, EventType::leftMouseDragged, {70, 40}, 0, EventFlags::option},
                                      Handed{window, EventType::leftMouseUp, {70, 40}, 0, EventFlags::option}));
    EXPECT_EQ(world.pointer(), (Point{170, 240}));
}

TEST_F(WorldWindowInputTest, KeysAndTypedTextReachTheApplicationWhileItIsActiveWithWhatTheyType) {
    world.typeKey(0, {});
    world.typeText("ab");
    settle();
    EXPECT_THAT(typed(), IsEmpty()) << "the keys go to Finder, which is in front";

    world.activate(kVell);
    world.typeKey(0, EventFlags::shift);
    // This key types no character, which accounts for the empty string between "A" and "H".
    world.typeKey(36, {});
    world.typeText("Hé?");
    settle();
    EXPECT_THAT(typed(), ElementsAre("A", "", "H", "é", "?"));
    const auto events = handed();
    // Five keystrokes, each with a press and a release. The window is 0 in all of them, as this
    // test makes no window key.
    ASSERT_EQ(events.size(), 10u);
    EXPECT_TRUE(std::all_of(events.begin(), events.end(), [](const Handed& event) { return event.window == 0; }))
        << "for the application's key window";
}

// The window `vell-sim windows` lists as key is the one the keys reach: a window made key before its application
// comes to the front is not key until it does, and a Command-W typed meanwhile goes to the front application.
TEST_F(WorldWindowInputTest, TheKeyWindowTakesTheKeysWhileItsApplicationIsActiveOrAlwaysWhenItIsANonActivatingPanel) {
    const WindowNumber panel = orderIn(makeRect(600, 200, 100, 100), windowLevels::normal, false, true);
    // Asks through the service, as the application would. It does not bring the application to the
    // front.
    const auto makeKey = [&](WindowNumber number) {
        const Reply made = service.handle(vell, "windowServer.makeKeyWindow", {{"window", number}});
        EXPECT_TRUE(made.ok()) << made.message;
    };
    // Empty when the listing marks no window as key.
    const auto listedKey = [&] {
        std::vector<WindowNumber> windows;
        for (const json& listed : service.handle(vell, "control.windows", json::object()).result) {
            if (listed.at("isKey").get<bool>()) windows.push_back(listed.at("window").get<WindowNumber>());
        }
        return windows;
    };
    // The windows the text's key presses reached, which the listing names key before they are typed.
    const auto typedTo = [&](std::string_view text) {
        settle();
        const std::vector<WindowNumber> listed = listedKey();
        // Drops what earlier steps pushed, so that only the presses of this text are counted.
        pushes.clear();
        world.typeText(text);
        settle();
        std::vector<WindowNumber> windows;
        for (const Handed& event : handed()) {
            if (event.type == EventType::keyDown) windows.push_back(event.window);
        }
        // Fits texts of one character: a second press would name the same window twice, while the
        // listing names it once.
        EXPECT_EQ(listed, windows) << "listed key before " << text;
        return windows;
    };

    makeKey(window);
    EXPECT_THAT(typedTo("a"), IsEmpty()) << "a window of an application behind the front one";
    makeKey(panel);
    EXPECT_THAT(typedTo("b"), ElementsAre(panel)) << "a non-activating panel, its application behind";
    EXPECT_EQ(world.frontmost(), finder);

    makeKey(window);
    EXPECT_THAT(typedTo("c"), IsEmpty()) << "made key before its application came to the front";
    world.activate(kVell);
    EXPECT_THAT(typedTo("d"), ElementsAre(window)) << "its application in front";
    world.activate(finder);
    EXPECT_EQ(world.keyWindow(), std::nullopt) << "another application came to the front";
    EXPECT_THAT(typedTo("e"), IsEmpty());

    const WindowNumber recents = world.openWindow(finder, "Recents", makeRect(800, 500, 100, 100));
    makeKey(panel);
    // Finder is already in front here, so it is the press in its window, not a change of
    // application, that takes the keys from the panel.
    world.click({850, 550}, MouseButton::left, 1, {});
    EXPECT_THAT(typedTo("f"), IsEmpty()) << "a press in another application's window";

    makeKey(panel);
    ASSERT_TRUE(service.handle(vell, "windowServer.orderOutWindow", {{"window", panel}}).ok());
    EXPECT_EQ(world.keyWindow(), std::nullopt) << "gone with the window";
    // Finder's window is refused to Vell, and the refusal leaves the key window as it was, with
    // none.
    EXPECT_FALSE(service.handle(vell, "windowServer.makeKeyWindow", {{"window", recents}}).ok()) << "not its window";
    EXPECT_EQ(world.keyWindow(), std::nullopt);
}

TEST_F(WorldWindowInputTest, AWindowThePointerLeavesIsToldOnceAtWhereThePointerWent) {
    const WindowNumber beside = orderIn(makeRect(500, 200, 100, 100));
    // Two points in the first window, one in the other, then two over neither. The exit place is
    // measured from the window being left: (550 - 100, 250 - 200) = (450, 50), and it comes before
    // the move in the next window.
    for (const Point at : {Point{150, 250}, Point{160, 260}, Point{550, 250}, Point{700, 700}, Point{710, 710}}) {
        world.moveMouse(at);
    }
    // The pointer is still over no window, so neither this nor the move to (710, 710) adds a push.
    world.scroll(0, 1);
    settle();
    EXPECT_THAT(handed(), ElementsAre(Handed{window, EventType::mouseMoved, {50, 50}, 0, {}},
                                      Handed{window, EventType::mouseMoved, {60, 60}, 0, {}},
                                      Handed{window, EventType::mouseExited, {450, 50}, 0, {}},
                                      Handed{beside, EventType::mouseMoved, {50, 50}, 0, {}},
                                      Handed{beside, EventType::mouseExited, {200, 500}, 0, {}}));
}

// The key the person's typing presses for each character.
TEST(LayoutKeyStrokeTest, ACharacterIsTypedOnItsKeyACapitalWithShiftAndAnyOtherOnKeyZero) {
    // The stroke is the key and whether shift is held. Only capitals get shift: "?" has no entry
    // of its own and falls to key 0 unshifted, like "é". Key 0 is also the key for "a".
    const struct {
        std::string_view character;
        KeyboardLayout layout;
        KeyStroke stroke;
    } cases[] = {
        {"a", KeyboardLayout::unitedStates, {0, false}},
        {"A", KeyboardLayout::unitedStates, {0, true}},
        {"z", KeyboardLayout::unitedStates, {6, false}},
        {"Z", KeyboardLayout::unitedStates, {6, true}},
        {".", KeyboardLayout::unitedStates, {47, false}},
        {"/", KeyboardLayout::unitedStates, {44, false}},
        {"1", KeyboardLayout::unitedStates, {18, false}},
        {" ", KeyboardLayout::unitedStates, {49, false}},
        {"?", KeyboardLayout::unitedStates, {0, false}},
        {"é", KeyboardLayout::unitedStates, {0, false}},
        {"a", KeyboardLayout::none, {0, false}},
    };
    for (const auto& [character, layout, stroke] : cases) {
        // Names the character in a failure, since all cases share one assertion.
        SCOPED_TRACE(std::string(character));
        EXPECT_EQ(layoutKeyStroke(layout, character), stroke);
    }
}

}  // namespace
}  // namespace vell::sim::test
