/*
 * Follows a window capture from the requested identifiers to the image: fetch a snapshot of the
 * shareable content, resolve the windows to one display, settle the bounds, then take the
 * screenshot. Most tests run the whole path against the simulated system and read the outcome from
 * the image, the recorded request, the call counters and the log. The snapshot is reused for a
 * short while, so many tests depend on how much virtual time lies between two captures. The
 * resolving and clamping steps are also tested alone, with a kit that does nothing.
 */
#include "tests/Vell/Foundation/CaptureFixture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// For the parts of the capture that never reach the platform.
class UnusedCaptureKit final : public ScreenCaptureKit {
    // The completion is dropped without being called, so a capture that waited for content from
    // this kit would not get an answer.
    void getShareableContent(ShareableContentOptions, ContentCompletion) override {}
    void captureImage(const ContentFilter&, const StreamConfiguration&, ImageCompletion) override {}
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter&, const StreamConfiguration&,
                                              std::shared_ptr<StreamDelegate>) override {
        return nullptr;
    }
    bool preflightScreenCaptureAccess() override { return false; }
};

// Holds every shareable-content answer until the test releases it, so callers that arrive while a fetch is
// held are sure to find it in flight, whatever the threads' timing.
class HeldContentCaptureKit final : public ScreenCaptureKit {
public:
    // Keeps a reference to the real kit, which therefore has to outlive this wrapper.
    explicit HeldContentCaptureKit(ScreenCaptureKit& kit) : kit_(kit) {}

    void getShareableContent(ShareableContentOptions options, ContentCompletion completion) override {
        held_.emplace_back(options, std::move(completion));
    }
    void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                      ImageCompletion completion) override {
        kit_.captureImage(filter, configuration, std::move(completion));
    }
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter, const StreamConfiguration& configuration,
                                              std::shared_ptr<StreamDelegate> delegate) override {
        return kit_.makeStream(filter, configuration, std::move(delegate));
    }
    bool preflightScreenCaptureAccess() override { return kit_.preflightScreenCaptureAccess(); }

    // Passes the held requests on; answers the number released.
    std::size_t release() {
        // The list is emptied before the requests are passed on, so a request that arrives during
        // the loop lands in the fresh list and does not disturb the iteration.
        auto held = std::exchange(held_, {});
        for (auto& [options, completion] : held) kit_.getShareableContent(options, std::move(completion));
        // The completions have been moved from, but the entries are still there to be counted.
        return held.size();
    }

private:
    ScreenCaptureKit& kit_;
    std::vector<std::pair<ShareableContentOptions, ContentCompletion>> held_;
};

class WindowCaptureTest : public test::CaptureTest {
protected:
    // Drives one capture to its end. The defaults are no caller bounds and one pixel per point, so
    // a test spells out just what it varies.
    ImageRef capture(std::vector<WindowID> windows, std::optional<Rect> bounds = std::nullopt,
                     WindowImageOption option = WindowImageOption::nominalResolution) {
        return run(windowCapture.captureWindowsImageSCK(std::move(windows), bounds, option));
    }
    Rect unionOfItems() const {
        // Assumes that left stands to the left of right with nothing beyond them: from the left
        // edge of one to the right edge of the other, at the 37-point height the items have.
        return makeRect(frameOf(left).minX(), 0, frameOf(right).maxX() - frameOf(left).minX(), 37);
    }
};

TEST_F(WindowCaptureTest, CapturesTheItemWindowsAsOneImageOfTheirUnion) {
    // Both options are needed here: one switches shadows off, the other captures at the display's
    // scale.
    const ImageRef image = capture({windowNumberOf(left), windowNumberOf(right)}, std::nullopt,
                                   WindowImageOption::boundsIgnoreFraming | WindowImageOption::bestResolution);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 120) << "two 30-point items at the display's scale of 2";
    // 37 points at a scale of 2.
    EXPECT_EQ(image->height(), 74);
    const sim::CaptureRequest& request = world.captureRequests().back();
    EXPECT_EQ(request.display, builtIn);
    EXPECT_TRUE(request.includingWindows);
    EXPECT_THAT(request.windows, ElementsAre(windowNumberOf(left), windowNumberOf(right))) << "in request order";
    EXPECT_EQ(request.sourceRect, unionOfItems());
    EXPECT_FALSE(request.showsCursor);
    EXPECT_TRUE(request.ignoresShadows) << "ignore framing switches shadows off";
    EXPECT_THAT(messages("Bridging"), Contains("captureWindowsImageSCK: captured 2 windows → 120×74px"));
}

TEST_F(WindowCaptureTest, NominalResolutionCapturesOnePixelPerPoint) {
    const ImageRef image = capture({windowNumberOf(right)});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 30);
    EXPECT_EQ(image->height(), 37);
    // Without boundsIgnoreFraming the shadows stay on, the counterpart of the test above.
    EXPECT_FALSE(world.captureRequests().back().ignoresShadows);
}

TEST_F(WindowCaptureTest, AnEmptyRequestCapturesNothingAndFetchesNothing) {
    EXPECT_FALSE(capture({}));
    EXPECT_THAT(messages("Bridging"), ElementsAre("captureWindowsImageSCK: empty windowIDs"));
    // The empty list is turned away before any content is asked for, so it costs no fetch.
    EXPECT_EQ(counters().contentFetches, 0);
}

TEST_F(WindowCaptureTest, ReusesTheSnapshotForLessThan150Milliseconds) {
    ASSERT_TRUE(capture({windowNumberOf(right)}));
    time.advance(149ms);
    // A different window than before, so it is the snapshot that is reused and not the image.
    ASSERT_TRUE(capture({windowNumberOf(left)}));
    EXPECT_EQ(counters().contentFetches, 1);
    // Now exactly 150 ms after the fetch, and the limit itself counts as too old. The capture at
    // 149 ms did not extend the snapshot's life, or this one would find it 1 ms old.
    time.advance(1ms);
    ASSERT_TRUE(capture({windowNumberOf(left)}));
    EXPECT_EQ(counters().contentFetches, 2);
}

TEST_F(WindowCaptureTest, ConcurrentCapturesShareOneFetchAndItsFailure) {
    SimulatedScreenCaptureKit kitOnLoop{vell, loop};
    HeldContentCaptureKit heldKit{kitOnLoop};
    // A capture object of its own starts without a snapshot and talks to the holding kit. The
    // local name hides the fixture's capture() helper, hence the startCapture lambda.
    WindowCapture capture{heldKit};
    const auto startCapture = [&](sim::StatusItemID item) {
        return startTask(loop, capture.captureWindowsImageSCK({windowNumberOf(item)}, std::nullopt,
                                                              WindowImageOption::nominalResolution));
    };
    // Both captures have asked before the one fetch is answered.
    const auto answerAfterBothAsked = [&] {
        // The first drain lets both captures ask, the second delivers the answer to them.
        // Releasing earlier could answer the first before the second had asked, and then nothing
        // would be shared.
        time.runUntilIdle();
        EXPECT_EQ(heldKit.release(), 1u) << "one fetch for both captures";
        time.runUntilIdle();
    };
    auto first = startCapture(right);
    auto second = startCapture(left);
    answerAfterBothAsked();
    EXPECT_TRUE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_EQ(counters().contentFetches, 1);

    // Well past the snapshot's 150 ms, so the next captures have to fetch again and meet the
    // fault.
    time.advance(1s);
    failNext("capture.shareableContent", 1003);
    auto failedFirst = startCapture(right);
    auto failedSecond = startCapture(left);
    answerAfterBothAsked();
    EXPECT_FALSE(failedFirst.result());
    EXPECT_FALSE(failedSecond.result());
    int failures = 0;
    for (const auto& message : messages("Bridging")) {
        // The prefix alone is compared, because the error text follows it.
        if (message.starts_with("captureWindowsImageSCK: SCShareableContent failed: ")) ++failures;
    }
    EXPECT_EQ(failures, 2) << "the one failed fetch reaches both";
    EXPECT_EQ(counters().contentFetches, 1) << "the fault answered in place of the second fetch";
}

TEST_F(WindowCaptureTest, AWindowNewerThanTheSnapshotIsFoundAfterOneRefresh) {
    // Fills the snapshot before the new item exists; no time passes afterwards, so the next
    // capture starts from that outdated list.
    ASSERT_TRUE(capture({windowNumberOf(right)}));
    const sim::StatusItemID added = addItem(app, "added", 5);
    ASSERT_TRUE(capture({windowNumberOf(added)}));
    // One fetch for the first capture and one for the refresh; the second capture tried the cached
    // snapshot first.
    EXPECT_EQ(counters().contentFetches, 2);
    // Compares regardless of order and allows other messages in between.
    EXPECT_THAT(messages("Bridging"),
                testing::IsSupersetOf(
                    {fmt::format("captureWindowsImageSCK: SCK resolved 0/1 requested windows; missing IDs: [{}]",
                                 windowNumberOf(added)),
                     std::string("captureWindowsImageSCK: could not resolve against cached content; "
                                 "refreshing topology once"),
                     std::string("captureWindowsImageSCK: stale shareable content; recovered after refresh")}));
}

TEST_F(WindowCaptureTest, WindowsOutsideEveryDisplayResolveToNoneAfterOneRefresh) {
    addItem(app, "divider", 15, 10000);  // pushes the left item off the display
    // Checks the premise: a left item still partly visible would resolve to the display, and the
    // test would say nothing.
    ASSERT_LT(frameOf(left).maxX(), 0);
    EXPECT_FALSE(capture({windowNumberOf(left)}));
    // The first fetch was new, yet a failure to resolve still earns one refresh. There is no third
    // attempt.
    EXPECT_EQ(counters().contentFetches, 2);
    EXPECT_EQ(counters().screenshots, 0);
    EXPECT_EQ(messages("Bridging").back(),
              "captureWindowsImageSCK: could not resolve requested windows to a display after refresh");
}

TEST_F(WindowCaptureTest, CallerBoundsStandUnlessARefreshShowsTheyMissTheWindows) {
    const Rect elsewhere = makeRect(400, 0, 50, 37);
    // The right item is not in this rectangle, yet nothing is compared as long as the first
    // snapshot resolves the window.
    ASSERT_TRUE(capture({windowNumberOf(right)}, elsewhere));
    EXPECT_EQ(world.captureRequests().back().sourceRect, elsewhere) << "taken as they are without a refresh";

    const sim::StatusItemID added = addItem(app, "added", 5);
    // The added window forces a refresh, and after one the bounds are compared with the union.
    // They miss it, so the union replaces them.
    ASSERT_TRUE(capture({windowNumberOf(added)}, elsewhere));
    EXPECT_EQ(world.captureRequests().back().sourceRect, frameOf(added));
    EXPECT_THAT(messages("Bridging"),
                Contains("captureWindowsImageSCK: caller screenBounds=(400, 0, 50, 37) no longer overlaps refreshed "
                         "unionBounds=(" +
                         fmt::format("{}, 0, 30, 37", frameOf(added).minX()) + "); using unionBounds"));
}

TEST_F(WindowCaptureTest, RefusesRectanglesThatCannotBeCaptured) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // One rectangle for each reason: no width, negative height, an origin that is not a number,
    // and an infinite width.
    for (const Rect& invalid : {makeRect(0, 0, 0, 37), makeRect(0, 0, 30, -1), makeRect(0, std::nan(""), 30, 37),
                                makeRect(0, 0, infinity, 37)}) {
        EXPECT_FALSE(capture({windowNumberOf(right)}, invalid));
        EXPECT_THAT(messages("Bridging").back(),
                    StartsWith("captureWindowsImageSCK: refusing capture with invalid effectiveBounds="));
        // The log also names the union, which is valid here, so the reader can tell that the
        // caller's rectangle was at fault.
        EXPECT_THAT(messages("Bridging").back(),
                    HasSubstr(", unionBounds=" + fmt::format("({}, 0, 30, 37))", frameOf(right).minX())));
    }
    // Has to stand before the wide rectangle below, which does take a screenshot.
    EXPECT_EQ(counters().screenshots, 0);

    // The limit applies to pixels and includes 16384 itself: at scale 1 the width is 16384 and
    // passes, at scale 2 it is 32768 and is refused.
    const Rect wide = makeRect(0, 0, 16384, 1);
    EXPECT_TRUE(capture({windowNumberOf(right)}, wide, WindowImageOption::nominalResolution));
    EXPECT_FALSE(capture({windowNumberOf(right)}, wide, WindowImageOption::bestResolution));
    EXPECT_EQ(messages("Bridging").back(),
              "captureWindowsImageSCK: refusing capture, scaled size exceeds 16384px: effectiveBounds=(0, 0, 16384, 1) "
              "scale=2");
}

TEST_F(WindowCaptureTest, AFailedScreenshotGivesNoImage) {
    // The content fetch still works, so the failure arises in the last step, after the window has
    // been resolved.
    failNext("capture.screenshot", 1004);
    EXPECT_FALSE(capture({windowNumberOf(right)}));
    EXPECT_THAT(messages("Bridging").back(),
                StartsWith("captureWindowsImageSCK: SCScreenshotManager.captureImage failed: "));
}

TEST(ResolveShareableWindows, PicksTheDisplayShowingMostOfTheUnionAndTheFirstOfEquals) {
    test::SystemLogRecorder logs;
    UnusedCaptureKit kit;
    // Constructed directly with the idle kit: resolving needs nothing but the request and the
    // snapshot passed in.
    const WindowCapture capture(kit);
    const ShareableDisplay leftDisplay{1, makeRect(0, 0, 100, 100), 2};
    const ShareableDisplay rightDisplay{2, makeRect(100, 0, 100, 100), 1};
    const auto windowAt = [](WindowID id, Rect frame) {
        ShareableWindow window;
        window.windowID = id;
        window.frame = frame;
        return window;
    };
    // The displays meet at x = 100, and windows 10 and 11 straddle that edge. Window 13 at x = 500
    // lies on neither.
    const ShareableContentSnapshot snapshot{
        {{leftDisplay, rightDisplay},
         {windowAt(10, makeRect(80, 0, 30, 10)), windowAt(11, makeRect(90, 0, 20, 10)),
          windowAt(12, makeRect(150, 50, 10, 10)), windowAt(13, makeRect(500, 0, 10, 10))}}};
    struct Case {
        std::vector<WindowID> request;
        // Empty means that the request is expected not to resolve; unionBounds is then not looked
        // at.
        std::optional<DisplayID> display;
        Rect unionBounds;
    };
    for (const Case& check : {
             Case{{10}, 1, makeRect(80, 0, 30, 10)},        // 20 points on the left, 10 on the right
             Case{{11}, 1, makeRect(90, 0, 20, 10)},        // 10 and 10: the first display
             Case{{11, 12}, 2, makeRect(90, 0, 70, 60)},    // the union decides, not the windows
             Case{{12, 12}, 2, makeRect(150, 50, 10, 10)},  // a repeated identifier resolves twice
             Case{{13}, std::nullopt, makeRect(500, 0, 10, 10)},
         }) {
        const auto resolved = capture.resolveShareableWindows(check.request, snapshot);
        // An assertion, because the lines below dereference the expected display.
        ASSERT_EQ(resolved.has_value(), check.display.has_value());
        if (!resolved) continue;
        EXPECT_EQ(resolved->display.displayID, *check.display);
        EXPECT_EQ(resolved->unionBounds, check.unionBounds);
        // Compared with the request and not with the distinct windows: {12, 12} has to give two
        // entries.
        EXPECT_EQ(resolved->windows.size(), check.request.size());
    }
    // One missing window is enough to refuse the whole request, even though 10 and 11 were found.
    // The log lists the missing ones in the order they were asked for.
    EXPECT_FALSE(capture.resolveShareableWindows({10, 98, 11, 99}, snapshot));
    EXPECT_EQ(logs.messages("Bridging").back(),
              "captureWindowsImageSCK: SCK resolved 2/4 requested windows; missing IDs: [98, 99]");
}

TEST(ClampCaptureBounds, TakesTheUnionWithoutUsableCallerBounds) {
    test::SystemLogRecorder logs;
    UnusedCaptureKit kit;
    const WindowCapture capture(kit);
    // Spans x from 10 to 40. The overlapping rectangle shares 10 to 20 with it, the other one
    // starts at 100.
    const Rect unionBounds = makeRect(10, 0, 30, 37);
    const Rect overlapping = makeRect(0, 0, 20, 37);
    const Rect apart = makeRect(100, 0, 20, 37);
    // The form of Core Graphics' null rectangle: infinite origin, no size. It counts as no bounds
    // at all.
    const Rect null = makeRect(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0);
    EXPECT_EQ(capture.clampCaptureBounds(std::nullopt, false, unionBounds), unionBounds);
    EXPECT_EQ(capture.clampCaptureBounds(null, true, unionBounds), unionBounds);
    // The flag decides whether bounds are compared with the union: unset, even a rectangle that
    // misses it stands.
    EXPECT_EQ(capture.clampCaptureBounds(apart, false, unionBounds), apart);
    // Returned whole and not cut down to the shared part; any overlap is enough to keep the
    // caller's rectangle.
    EXPECT_EQ(capture.clampCaptureBounds(overlapping, true, unionBounds), overlapping);
    EXPECT_THAT(logs.messages("Bridging"), IsEmpty());
    // Replacing real caller bounds is the one case here that is logged; the missing and null
    // bounds above gave way silently.
    EXPECT_EQ(capture.clampCaptureBounds(apart, true, unionBounds), unionBounds);
    EXPECT_EQ(logs.messages("Bridging").size(), 1u);
}

}  // namespace
}  // namespace vell
