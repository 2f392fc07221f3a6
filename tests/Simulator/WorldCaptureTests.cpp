/*
 * Puts a simulated window server through its capture calls: the list of shareable displays and
 * windows, still images, streams, and an image of listed windows. A fixture places one status item
 * on a MacBook display; tests build a request around that item's window, alter it, and compare the
 * pixels or counters that come back. A second fixture opens a session on a service over the same
 * world, so permission and faults set on the world show up in the service's replies. Permission is
 * looked up when a call is made, so the order of setting and asking matters.
 */
#include "Simulator/Model/ItemArtwork.h"
#include "Simulator/Model/Pixels.h"
#include "Simulator/Model/WindowListImage.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/WorldService.h"
#include "tests/Simulator/WorldFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace vell::sim::test {
namespace {

// Members initialise in the order written: the display comes first so that the item has a menu bar
// to stand in, and the item needs the pid of the launched application.
class WorldCaptureTest : public WorldTest {
protected:
    DisplayID builtIn = world.attachDisplay(macBookDisplay());
    Pid app = launch("com.example.app");
    StatusItemID item = addItem(app, "status", 10);

    std::vector<WindowNumber> windowsOf(const CaptureContent& content) const {
        std::vector<WindowNumber> numbers;
        for (const Window* window : content.windows) numbers.push_back(window->number);
        return numbers;
    }

    // Asks for the item's window alone, over its own frame. `scale` is pixels a point: a frame 30
    // points wide asked for at 2 gives a width of 60. Rounding keeps a fractional frame from
    // losing a pixel to truncation.
    CaptureRequest itemCapture(double scale) const {
        CaptureRequest request;
        request.display = builtIn;
        request.includingWindows = true;
        request.windows = {windowOf(item).number};
        const Rect frame = frameOf(item);
        request.sourceRect = frame;  // the built-in display sits at the origin
        request.width = std::lround(frame.width() * scale);
        request.height = std::lround(frame.height() * scale);
        return request;
    }
};

// Reads the fourth byte of each four-byte pixel, so colour left behind in a transparent pixel does
// not count. An image without bytes passes too: a true result says nothing about the size.
bool isClear(const ItemImage& image) {
    for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4) {
        if (image.rgba[alpha] != 0) return false;
    }
    return true;
}

TEST_F(WorldCaptureTest, ShareableContentListsDisplaysAndTheWindowsTheQueryLetsThrough) {
    launch("com.apple.dock");  // brings the wallpaper window
    // Opened before the switch, the window belongs to the first Space. Opened after it, the window
    // would be on the shown Space and the second query would list it.
    const WindowNumber hidden = world.openWindow(app, "Hidden", makeRect(10, 100, 200, 100));
    world.switchSpace(builtIn, world.addSpace(builtIn, SpaceKind::ordinary));  // the window's Space is no longer shown

    const auto everything = world.shareableContent({.excludingDesktopWindows = false, .onScreenWindowsOnly = false});
    ASSERT_TRUE(everything);
    ASSERT_EQ(everything->displays.size(), 1u);
    EXPECT_EQ(everything->displays.front()->id, builtIn);
    EXPECT_THAT(windowsOf(*everything), ::testing::ElementsAreArray(world.windows().frontToBack()));

    // Different windows test the two filters: `hidden` stands for what is off screen, the
    // wallpaper for the desktop windows, and the item's window has to survive both.
    const auto onScreen = world.shareableContent({.excludingDesktopWindows = true, .onScreenWindowsOnly = true});
    ASSERT_TRUE(onScreen);
    EXPECT_THAT(windowsOf(*onScreen), ::testing::Not(::testing::Contains(hidden)));
    EXPECT_TRUE(std::none_of(onScreen->windows.begin(), onScreen->windows.end(),
                             [](const Window* window) { return window->role == WindowRole::wallpaper; }));
    EXPECT_THAT(windowsOf(*onScreen), ::testing::Contains(windowOf(item).number));
    EXPECT_EQ(world.captureCounters().contentFetches, 2);
}

TEST_F(WorldCaptureTest, ThePersonDecidesPerBundleIdentifierAndTheDecisionOutlivesTheProcess) {
    const Pid other = launch("com.example.other");
    world.setScreenCaptureAllowed("com.example.app", false);
    EXPECT_FALSE(world.preflightScreenCapture(app));
    EXPECT_FALSE(world.shareableContent({}, app));
    EXPECT_TRUE(world.preflightScreenCapture(other)) << "an application nobody decided about has the general answer";

    world.quit(app);
    // The new process still meets the refusal because the decision is stored under the bundle
    // identifier. Stored under the pid, it would have gone with the old process.
    const Pid relaunched = launch("com.example.app");
    EXPECT_FALSE(world.preflightScreenCapture(relaunched));
    // The single permission is granted first so that the general refusal has something to replace.
    // If single decisions outlasted it, the next check would answer true.
    world.setScreenCaptureAllowed("com.example.app", true);
    world.setScreenCaptureAllowed(false);
    EXPECT_FALSE(world.preflightScreenCapture(relaunched)) << "a decision for everyone replaces the single ones";
    // A single decision made after the general one wins for its own bundle identifier, while the
    // other application still gets the general refusal.
    world.setScreenCaptureAllowed("com.example.app", true);
    EXPECT_TRUE(world.preflightScreenCapture(relaunched));
    EXPECT_FALSE(world.preflightScreenCapture(other));
}

TEST_F(WorldCaptureTest, ContentIsRefusedAndThePersonPromptedWhileCaptureIsNotAllowed) {
    world.setScreenCaptureAllowed(false);
    EXPECT_FALSE(world.shareableContent({}));
    EXPECT_FALSE(world.preflightScreenCapture());
    world.setScreenCaptureAllowed(true);
    EXPECT_TRUE(world.shareableContent({}));
    EXPECT_TRUE(world.preflightScreenCapture());
    const CaptureCounters& counters = world.captureCounters();
    // The refused fetch counts as well as the granted one. One fetch and one preflight were
    // refused, yet there is one prompt: asking ahead by preflight must not disturb the person.
    EXPECT_EQ(counters.contentFetches, 2);
    EXPECT_EQ(counters.accessPrompts, 1);
    EXPECT_EQ(counters.preflights, 2);
}

TEST_F(WorldCaptureTest, AScreenshotOfAnItemWindowShowsItsPixelsAtTheRequestedScale) {
    // The display has two pixels a point, so a request at 2 matches the item's own resolution and
    // must return its bytes unchanged, without resampling.
    const auto atBacking = world.screenshot(itemCapture(2));
    ASSERT_TRUE(atBacking);
    EXPECT_EQ(atBacking->rgba, world.itemWindowImage(item).rgba) << "at the display's scale: the item's own pixels";

    const auto nominal = world.screenshot(itemCapture(1));
    ASSERT_TRUE(nominal);
    EXPECT_EQ(nominal->width, std::lround(frameOf(item).width()));
    EXPECT_EQ(nominal->height, std::lround(frameOf(item).height()));
    EXPECT_FALSE(isClear(*nominal));
    EXPECT_EQ(world.captureCounters().screenshots, 2);
    EXPECT_EQ(world.captureRequests().back(), itemCapture(1));
}

// At 16384 pixels a point the item's window alone would be half a million pixels across: a capture draws only
// what it shows of each window, here one pixel of the item's own.
TEST_F(WorldCaptureTest, AScreenshotFarAboveTheDisplaysScaleDrawsOnlyWhatItShows) {
    const auto atBacking = world.screenshot(itemCapture(2));
    ASSERT_TRUE(atBacking);
    CaptureRequest request = itemCapture(2);
    const Rect frame = frameOf(item);
    // At two pixels a point, 5.25 and 10.25 points lie at pixel 10.5 and 20.5 of the item. The
    // source is 1/256 point wide, or 1/128 pixel, so it stays inside pixel (10, 20). Spread over
    // 64 pixels, that is 64 * 256 = 16384 pixels a point.
    request.sourceRect = makeRect(frame.minX() + 5.25, frame.minY() + 10.25, 1 / 256.0, 1 / 256.0);
    request.width = 64;
    request.height = 64;
    const auto magnified = world.screenshot(request);
    ASSERT_TRUE(magnified);
    ASSERT_EQ(magnified->rgba.size(), 64u * 64 * 4);
    const auto* expected = &atBacking->rgba[pixelOffset(*atBacking, 10, 20)];
    for (std::size_t offset = 0; offset < magnified->rgba.size(); offset += 4) {
        ASSERT_TRUE(std::equal(expected, expected + 4, &magnified->rgba[offset])) << "pixel " << offset / 4;
    }
}

TEST_F(WorldCaptureTest, OnlyTheWindowsTheFilterLetsThroughAreDrawn) {
    // The flag turns the meaning of the window list round: the same list names what to draw when
    // it is true and what to leave out when it is false.
    CaptureRequest request = itemCapture(2);
    request.includingWindows = false;  // everything but the item: the menu bar behind it
    const auto below = world.screenshot(request);
    ASSERT_TRUE(below);
    EXPECT_NE(below->rgba, world.itemWindowImage(item).rgba);
    EXPECT_FALSE(isClear(*below)) << "the menu bar shows where the item was";

    request.includingWindows = true;
    // An empty list with the flag set lets no window through. That is still a valid request, so
    // the result is a transparent image and not a refusal.
    request.windows = {};
    const auto nothing = world.screenshot(request);
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(isClear(*nothing)) << "where no captured window is, nothing is drawn";
}

TEST_F(WorldCaptureTest, RefusesRequestsWithoutADisplayOrAUsableSize) {
    struct Case {
        const char* name;
        std::function<void(CaptureRequest&)> spoil;
    };
    // Each case spoils one field of a request that is otherwise valid, so a refusal can be put
    // down to that field. 16385 is one above the largest side a capture may have, 16384.
    for (const Case& refused : {
             Case{"unknown display", [](CaptureRequest& request) { request.display = 99; }},
             Case{"no width", [](CaptureRequest& request) { request.width = 0; }},
             Case{"too tall", [](CaptureRequest& request) { request.height = 16385; }},
             Case{"empty source", [](CaptureRequest& request) { request.sourceRect = makeRect(0, 0, 0, 10); }},
         }) {
        CaptureRequest request = itemCapture(1);
        refused.spoil(request);
        EXPECT_FALSE(world.screenshot(request)) << refused.name;
        EXPECT_FALSE(world.startCaptureStream(request)) << refused.name;
    }
    EXPECT_EQ(world.captureCounters().streamsStarted, 0);
}

TEST_F(WorldCaptureTest, StreamsPlayTheScriptAndAreCountedUntilStopped) {
    const auto first = world.startCaptureStream(itemCapture(1));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->steps.size(), 1u) << "one complete frame unless told otherwise";
    EXPECT_EQ(std::get<StreamSample>(first->steps.front()).status, 0);
    EXPECT_EQ(first->frame.width, std::lround(frameOf(item).width()));

    // The script applies to streams started from here on: `first` was given its single step when
    // it started, `second` gets these two.
    world.setCaptureStreamScript({StreamSample{1, true}, StreamStop{-3805}});
    const auto second = world.startCaptureStream(itemCapture(1));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->steps.size(), 2u);
    // Both count as running although the second script ends in a stop: starting a stream hands
    // over its steps, and the count falls when stopCaptureStream is called.
    EXPECT_EQ(world.runningCaptureStreams(), 2u);

    EXPECT_TRUE(world.stopCaptureStream(first->stream));
    EXPECT_FALSE(world.stopCaptureStream(first->stream)) << "already stopped";
    EXPECT_TRUE(world.stopCaptureStream(second->stream));
    EXPECT_EQ(world.runningCaptureStreams(), 0u);
    EXPECT_EQ(world.captureCounters().streamsStarted, 2);
}

// The service is declared before the session because opening the session uses it. Both work on the
// fixture's world, so a test can change the world directly and ask through the service.
class CaptureServiceTest : public WorldCaptureTest {
protected:
    WorldService service{world};
    SessionId session = service.openSession([](nlohmann::json) {});
};

TEST_F(CaptureServiceTest, WithholdsOtherProcessesWindowTitlesWhileCaptureIsNotAllowed) {
    // The fallback is returned when the description has no title key at all; a key holding null
    // would make value() throw. The second check therefore proves that the title is left out, not
    // blanked.
    const auto title = [&] {
        const Reply reply =
            service.handle(session, "windowServer.windowDescriptions", {{"windows", {windowOf(item).number}}});
        return reply.result.at(0).value("kCGWindowName", std::string("<none>"));
    };
    EXPECT_EQ(title(), "status");
    world.setScreenCaptureAllowed(false);
    EXPECT_EQ(title(), "<none>");
}

TEST_F(CaptureServiceTest, AnswersTheCaptureCallsAndTheirFaults) {
    const Reply content = service.handle(session, "capture.shareableContent",
                                         {{"excludingDesktopWindows", false}, {"onScreenWindowsOnly", true}});
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content.result.at("displays").at(0).at("scale"), 2.0);

    world.setScreenCaptureAllowed(false);
    const Reply refused = service.handle(session, "capture.shareableContent",
                                         {{"excludingDesktopWindows", false}, {"onScreenWindowsOnly", true}});
    EXPECT_EQ(refused.error, -3801);

    // The injected fault hits one call. The next preflight gets through and answers false, because
    // capture is still refused from above: a refusal is a normal answer here, not an error.
    failNext("capture.preflight", 1004);
    EXPECT_EQ(service.handle(session, "capture.preflight", {}).error, 1004);
    EXPECT_EQ(service.handle(session, "capture.preflight", {}).result, false);
    EXPECT_EQ(service.handle(session, "capture.addStreamOutput", {{"type", "video"}}).error, kIllegalArgument);
}

// A fault's other scale changes the image by no more than two displays' scales differ, within the largest capture:
// a few pixels asked for across the whole display must not come back as millions.
TEST_F(CaptureServiceTest, AnImageAtAnotherScaleChangesByNoMoreThanTheDisplaysScalesDiffer) {
    // The factor between the requested and the returned size stays within 1/4 and 4. 200 pixels
    // over 100 points is 2 a point, so taking them at 3 gives 200 * 3 / 2 = 300. 20 pixels across
    // 1512 points would grow some 300 times, and stop at 80. 160 pixels over 10 points would
    // shrink 16 times, and stop at 40. In the last case the width alone meets the limit: 32768
    // becomes 16384, while the height still grows to 4.
    const struct {
        const char* name;
        nlohmann::json sourceRect;
        std::int64_t width, height, scale;
        int rescaledWidth, rescaledHeight;
        double rescaledScale;
    } cases[] = {
        {"two pixels a point, taken at three", {0, 0, 100, 20}, 200, 40, 3, 300, 60, 3},
        {"a few pixels across the display, taken at four", nullptr, 20, 20, 4, 80, 80, 4 * 20 / 1512.0},
        {"sixteen pixels a point, taken at one", {0, 0, 10, 10}, 160, 160, 1, 40, 40, 4},
        {"wider than the largest capture at four", {0, 0, 8192, 1}, 8192, 1, 4, 16384, 4, 4},
    };
    for (const auto& testCase : cases) {
        world.faults().arm({.call = "capture.screenshot", .kind = FaultKind::otherScale, .target = testCase.scale});
        const Reply reply = service.handle(session, "capture.screenshot",
                                           {{"display", builtIn},
                                            {"including", false},
                                            {"windows", nlohmann::json::array()},
                                            {"sourceRect", testCase.sourceRect},
                                            {"width", testCase.width},
                                            {"height", testCase.height},
                                            {"showsCursor", false},
                                            {"ignoresShadows", true}});
        ASSERT_TRUE(reply.ok()) << testCase.name << ": " << reply.message;
        const ItemImage image = codec::decodeImage(reply.result);
        EXPECT_EQ(image.width, testCase.rescaledWidth) << testCase.name;
        EXPECT_EQ(image.height, testCase.rescaledHeight) << testCase.name;
        EXPECT_DOUBLE_EQ(image.scale, testCase.rescaledScale) << testCase.name;
    }
}

// The private image function of the window server: exactly the listed windows, on screen or not, over their union.
TEST_F(WorldCaptureTest, AWindowListImageShowsExactlyTheListedWindowsOverTheirUnion) {
    const StatusItemID other = addItem(app, "other", 20);
    // Position 15 puts the divider between the item at 10 and `other` at 20. It is wider than the
    // 1512 points of the display, so whatever stands left of it has no room on screen.
    const StatusItemID divider = addItem(app, "divider", 15, 2000);  // pushes `other` off the screen
    ASSERT_FALSE(windowOf(other).onScreen);
    // The expected union runs from the left edge of `other` to the right edge of the item, across
    // the whole divider between them.
    const Rect area = makeRect(frameOf(other).minX(), frameOf(item).minY(), frameOf(item).maxX() - frameOf(other).minX(),
                               frameOf(item).height());

    // 4242 names no window and has to be skipped without failing the call. Without bounds, the
    // image covers the union of the windows that were found.
    const auto image = renderWindowListImage(world, {windowOf(item).number, 4242, windowOf(other).number}, std::nullopt);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, std::lround(area.width() * 2)) << "at the display's scale";
    EXPECT_EQ(image->height, std::lround(area.height() * 2));
    // The window's own pixels at `left` pixels into the image; the colour of a clear pixel does not count.
    const auto shows = [](const ItemImage& image, const ItemImage& own, int left) {
        for (int y = 0; y < own.height; ++y) {
            for (int x = 0; x < own.width; ++x) {
                const auto* want = &own.rgba[pixelOffset(own, x, y)];
                const auto* got = &image.rgba[pixelOffset(image, left + x, y)];
                if (got[3] != want[3] || (want[3] != 0 && !std::equal(want, want + 3, got))) return false;
            }
        }
        return true;
    };
    const auto showsItem = [&](StatusItemID shown) {
        return shows(*image, world.itemWindowImage(shown),
                     static_cast<int>(std::lround((frameOf(shown).minX() - area.minX()) * 2)));
    };
    EXPECT_TRUE(showsItem(item));
    EXPECT_TRUE(showsItem(other)) << "off screen, yet drawn";
    const auto dividerLeft = static_cast<int>(std::lround((frameOf(divider).minX() - area.minX()) * 2));
    const auto dividerRight = static_cast<int>(std::lround((frameOf(divider).maxX() - area.minX()) * 2));
    for (int y = 0; y < image->height; ++y) {
        for (int x = dividerLeft; x < dividerRight; ++x)
            ASSERT_EQ(image->rgba[pixelOffset(*image, x, y) + 3], 0) << "the divider is not listed: " << x << ", " << y;
    }

    const auto bounded = renderWindowListImage(world, {windowOf(item).number}, frameOf(item));
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->width, world.itemWindowImage(item).width) << "given bounds are kept";
    EXPECT_TRUE(shows(*bounded, world.itemWindowImage(item), 0));
    // With no window found there is no union to draw over, so no image comes back. A screenshot
    // with an empty list differs: its source rectangle still gives it a size.
    EXPECT_FALSE(renderWindowListImage(world, {4242}, std::nullopt)) << "no listed window exists";
}

}  // namespace
}  // namespace vell::sim::test
