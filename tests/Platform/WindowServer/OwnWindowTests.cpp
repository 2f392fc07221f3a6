/*
 * Exercises the application's own windows through SimulatedWindowServer and checks the effect in
 * `world`, the state of the simulated machine. Calls go from the window server object to the
 * world, and a test then looks the window up there rather than trusting the returned code alone.
 * Input takes the opposite way: a click made in the world reaches subscribers only once settle()
 * has run the loop. The push test at the end needs no machine, as it turns events into JSON and
 * back.
 */
#include "Platform/Simulated/WindowServer/SimulatedWindowServer.h"
#include "Platform/Simulated/WindowServer/WindowEventPush.h"
#include "Simulator/Link/Framing.h"
#include "Simulator/Protocol/Codec.h"
#include "tests/Simulator/SimulatedMacFixture.h"

#include <gmock/gmock.h>

#include <limits>

namespace vell {
namespace {

using ::testing::ElementsAre;
using nlohmann::json;

// The application's own windows on the simulated MacBook (scale 2), through the platform's window server.
class OwnWindowTest : public sim::test::SimulatedMacTest {
protected:
    // Makes an image of one repeated byte, four bytes to a pixel, so 100 by 80 gives 32000 bytes.
    // The cast comes first so that the whole product is computed as std::size_t and not as int.
    std::vector<std::uint8_t> pixels(int width, int height, std::uint8_t value = 7) const {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, value);
    }
    // The window must exist, because the result of the lookup is dereferenced unchecked.
    const sim::Window& listed(WindowID window) const { return *world.windows().find(window); }

    // Must stay declared before `window`, whose initializer already calls it.
    SimulatedWindowServer windowServer{vell};
    WindowID window = windowServer.orderInWindow("Settings", makeRect(100, 200, 50, 40), {});
};

TEST_F(OwnWindowTest, AWindowStandsAtItsTraitsLevelAndTakesTheMouseAsTheyTell) {
    const WindowID panel = windowServer.orderInWindow(
        "Panel", makeRect(0, 0, 10, 10), {.level = windowLevels::status, .ignoresMouseEvents = false, .preventsActivation = true});
    const WindowID tooltip = windowServer.orderInWindow(
        "Tip", makeRect(0, 0, 10, 10), {.level = windowLevels::popUpMenu, .ignoresMouseEvents = true});
    EXPECT_EQ(listed(window).title, "Settings");
    // Ownership follows the process that ordered the window in; the refusals in the later tests
    // turn on it.
    EXPECT_EQ(listed(window).owner, vellPid());
    EXPECT_EQ(listed(panel).level, windowLevels::status);
    EXPECT_TRUE(listed(panel).preventsActivation);
    EXPECT_FALSE(listed(panel).ignoresMouseEvents);
    EXPECT_TRUE(listed(tooltip).ignoresMouseEvents);
    // Traits that are left out keep their defaults, and by default a window does not prevent
    // activation.
    EXPECT_FALSE(listed(window).preventsActivation);
}

TEST_F(OwnWindowTest, AWindowThatMovesToTheActiveSpaceGoesThereAsItsApplicationIsMadeActive) {
    const WindowID following = windowServer.orderInWindow(
        "Settings", makeRect(0, 0, 10, 10), {.collectionBehavior = collectionBehaviors::moveToActiveSpace});
    EXPECT_EQ(listed(following).collectionBehavior, collectionBehaviors::moveToActiveSpace);
    const sim::SpaceID first = world.display(builtIn)->currentSpace;
    const sim::SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    // Both windows still stand on the first Space while the display shows the second, so the Space
    // of each one afterwards tells whether it followed.
    world.switchSpace(builtIn, second);
    world.activate(launch("com.example.other"));
    EXPECT_EQ(listed(following).space, first) << "not before its application is active";
    world.activate(vellPid());
    EXPECT_EQ(listed(following).space, second);
    EXPECT_EQ(listed(window).space, first) << "a window without the behaviour stays";
}

TEST_F(OwnWindowTest, ItsOwnWindowsMoveAndTakeImagesAndNoOneElses) {
    const sim::Pid finder = launch("com.apple.finder");
    const WindowID others = world.openWindow(finder, "Recents", makeRect(0, 0, 50, 40));
    // The window is 50 by 40 points at scale 2, which makes 100 by 80 pixels.
    const auto image = pixels(100, 80);

    EXPECT_EQ(windowServer.setWindowBounds(window, makeRect(300, 250, 50, 40)), CGError::success);
    EXPECT_EQ(listed(window).bounds, makeRect(300, 250, 50, 40));
    EXPECT_EQ(windowServer.setWindowImage(window, {100, 80, 2, image}), CGError::success);
    // Stops the test here on failure, since the next line dereferences the image.
    ASSERT_NE(listed(window).image, nullptr);
    EXPECT_EQ(listed(window).image->rgba, image);

    // This window has the same size as the application's own, so the image would fit it and the
    // owner is the only ground for refusal.
    EXPECT_EQ(windowServer.setWindowBounds(others, makeRect(9, 9, 50, 40)), CGError::illegalArgument);
    EXPECT_EQ(windowServer.setWindowImage(others, {100, 80, 2, image}), CGError::illegalArgument);
    // At scale 1 the same pixels would cover 100 by 80 points, which does not match a window of 50
    // by 40.
    EXPECT_EQ(windowServer.setWindowImage(window, {100, 80, 1, image}), CGError::illegalArgument);
    EXPECT_EQ(listed(others).image, nullptr);
}

TEST_F(OwnWindowTest, ItsOwnWindowsAreRetitledAndMadeKeyAndNoOneElses) {
    const sim::Pid finder = launch("com.apple.finder");
    const WindowID others = world.openWindow(finder, "Recents", makeRect(0, 0, 50, 40));

    EXPECT_EQ(windowServer.setWindowTitle(window, "General"), CGError::success);
    EXPECT_EQ(listed(window).title, "General");
    EXPECT_EQ(windowServer.makeKeyWindow(window), CGError::success);
    EXPECT_EQ(world.keyWindow(), window);

    EXPECT_EQ(windowServer.setWindowTitle(others, "Mine"), CGError::illegalArgument);
    EXPECT_EQ(windowServer.makeKeyWindow(others), CGError::illegalArgument);
    // A refused call leaves everything as it was: the other window keeps its title and the key
    // window does not change.
    EXPECT_EQ(listed(others).title, "Recents");
    EXPECT_EQ(world.keyWindow(), window);
}

TEST_F(OwnWindowTest, AnImageTheLinkCannotCarryInOneCallIsNeverSent) {
    // 2048.5 by 2048.5 points at scale 2: 4097 pixels a side, within the window server's longest side, past a call.
    const WindowID large = windowServer.orderInWindow("Large", makeRect(0, 0, 2048.5, 2048.5), {});
    const auto image = pixels(4097, 4097);
    // 4097 * 4097 * 4 is 67141636 bytes. If the limit were raised past that, the refusal below
    // would no longer be about size, so the test stops here.
    ASSERT_GT(image.size(), sim::kLargestImageBytesInACall);
    // The image suits its window, so the answer is cannotComplete and not the illegalArgument
    // given for a wrong scale or owner.
    EXPECT_EQ(windowServer.setWindowImage(large, {4097, 4097, 2, image}), CGError::cannotComplete);
    EXPECT_EQ(listed(large).image, nullptr);
}

TEST_F(OwnWindowTest, ThePersonsInputOverAWindowArrivesOnTheLoopWithItsPlaceInTheWindow) {
    std::vector<WindowEvent> arrived;
    // The sink writes to `arrived` by reference; declared after it, the subscription is destroyed
    // first.
    const Subscription subscription = windowServer.windowEvents().sink([&](const WindowEvent& event) { arrived.push_back(event); });
    world.click({130, 220}, MouseButton::left, 1, {});
    EXPECT_TRUE(arrived.empty()) << "nothing before the loop runs";
    settle();
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[0].window, window);
    // The click at (130, 220) less the window's origin (100, 200) gives (30, 20).
    EXPECT_EQ(arrived[0].location, (Point{30, 20}));
    EXPECT_EQ(arrived[0].event.type(), EventType::leftMouseDown);
    EXPECT_EQ(arrived[1].event.type(), EventType::leftMouseUp);
}

// What the application reads of a push is what the window server sent; a push that is not one is refused.
TEST(WindowEventPushTest, AWindowEventPushReadsBackAndAnyOtherPushIsRefused) {
    Event event(EventType::keyDown, {3, 4}, EventFlags::shift);
    event.setIntegerField(EventField::keyboardEventKeycode, 0);
    event.setUnicodeString("A");
    const WindowEvent sent{7, {1.5, 2.5}, event};
    // The encoded event becomes a push once its kind is set under "push". Every broken push below
    // starts as a copy of this one or of the scroll push.
    json push = sim::codec::encode(sent);
    push["push"] = "windowEvent";
    EXPECT_EQ(windowEventOfPush(push), sent);

    Event scroll(EventType::scrollWheel, {3, 4});
    // A field set as a double must travel as one: carried as integers, 10.2 and -0.3 would come
    // back as 10 and 0.
    scroll.setIntegerField(EventField::scrollWheelEventDeltaAxis1, 10);
    scroll.setDoubleField(EventField::scrollWheelEventPointDeltaAxis1, 10.2);
    scroll.setDoubleField(EventField::scrollWheelEventPointDeltaAxis2, -0.3);
    json scrollPush = sim::codec::encode(WindowEvent{7, {1.5, 2.5}, scroll});
    scrollPush["push"] = "windowEvent";
    const WindowEvent scrolled = windowEventOfPush(scrollPush);
    EXPECT_EQ(scrolled.event, scroll);
    EXPECT_EQ(scrolled.event.doubleField(EventField::scrollWheelEventPointDeltaAxis2), -0.3) << "fractions kept";
    EXPECT_EQ(scrolled.event.integerField(EventField::scrollWheelEventPointDeltaAxis2), 0) << "read as it was set";

    // Works on a copy, so each case has a single defect and `push` stays intact for the next.
    const auto without = [&](const char* key) {
        json broken = push;
        broken.erase(key);
        return broken;
    };
    json negativeWindow = push;
    negativeWindow["window"] = -1;
    json textNumber = push;
    textNumber["event"]["text"] = 5;
    json shortPoint = push;
    shortPoint["location"] = {1};
    // A json value in memory can hold NaN or infinity even though JSON text cannot, so the reader
    // has to check for finite numbers itself.
    json nowhere = push;
    nowhere["location"] = {std::numeric_limits<double>::quiet_NaN(), 2};
    json eventNowhere = push;
    eventNowhere["event"]["location"] = {3, std::numeric_limits<double>::infinity()};
    json flagsNoNumber = push;
    flagsNoNumber["event"]["flags"] = -std::numeric_limits<double>::quiet_NaN();
    json flagsOfAFraction = push;
    flagsOfAFraction["event"]["flags"] = 0.5;
    // Takes json rather than a double so that text and null can be put in the number's place too.
    const auto withPointDelta = [&](json delta) {
        json broken = scrollPush;
        broken["event"]["doubleFields"]["96"] = std::move(delta);
        return broken;
    };
    // "fields" holds integers and "doubleFields" holds fractions, so 10.2 in the former is refused
    // rather than cut to 10.
    json integerOfAFraction = scrollPush;
    integerOfAFraction["event"]["fields"]["11"] = 10.2;
    for (const json& broken : {without("window"), without("location"), without("event"), negativeWindow, textNumber,
                               shortPoint, nowhere, eventNowhere, flagsNoNumber, flagsOfAFraction,
                               withPointDelta(std::numeric_limits<double>::quiet_NaN()),
                               withPointDelta(-std::numeric_limits<double>::infinity()), withPointDelta("10.2"),
                               withPointDelta(nullptr), integerOfAFraction, json("windowEvent"), json()}) {
        // The dump writes NaN and infinity as null, so several of these cases look alike in a
        // failure message.
        SCOPED_TRACE(broken.dump());
        // Any exception counts as a refusal, whatever its type. The last two inputs are not even
        // objects: a bare text and null.
        EXPECT_ANY_THROW(windowEventOfPush(broken));
    }
}

}  // namespace
}  // namespace vell
