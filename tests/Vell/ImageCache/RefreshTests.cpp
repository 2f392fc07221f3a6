/*
 * Checks what a refresh of menu bar item pictures stores, skips and logs, whether the pixels come
 * from one screenshot of all items or from the capture service. Simulated items go through
 * cache.refreshImages, or ready-made pictures straight into cache.applyRefreshedImages, and the
 * tests then compare the picture map, the order of use, the attention samples and the log. A
 * changed picture is written and moves its tag to the recent end of the order; an unchanged one is
 * sampled but neither written nor moved. The write counter and the log are reset before the step
 * under test, so the checks see that step alone.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Simulator/Protocol/Fault.h"
#include "Vell/Foundation/Defaults.h"
#include "tests/Vell/Items/Support/CaptureServiceDouble.h"
#include "tests/Vell/Items/Support/ServiceAnswers.h"

#include <cmath>

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// The two ways to refresh: one composite through the screen capture, or the capture service.
enum class Path { composite, captureService };

std::string nameOf(Path path) { return path == Path::composite ? "composite" : "capture service"; }

class RefreshTest : public test::ImageCacheTest {
protected:
    RefreshTest() {
        setUpCache();
        defaults.set(Defaults::rawValue(Defaults::Key::surfaceItemsSeekingAttention), true);
    }

    // Clears the log and the write count first, so pictures that a test puts in the map beforehand
    // are not counted. The scale is the number of pixels a point that the refresh expects.
    void refresh(std::vector<MenuBarItem> items, Path path = Path::composite, double scale = 2) {
        cacheLines.sinceLastLook();
        writes = 0;
        await(cache.refreshImages(std::move(items), path == Path::composite, scale));
    }
    // The fault is used up by one screenshot, so it has to be armed again before each refresh that
    // should meet it. For otherScale the target is the pixels a point the screenshot gets instead.
    void armScreenshotFault(sim::FaultKind kind, std::int64_t target = 0) {
        world.faults().arm({.call = "capture.screenshot", .kind = kind, .target = target, .times = 1});
    }
    // The least recently used tag comes first and the most recently used last.
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
    // Looks the tag up with find, so asking about an unsampled tag gives 0 and adds no entry to
    // the detector.
    std::size_t samplesOf(const MenuBarItemTag& tag) const {
        const auto samples = cache.attentionDetector.samples.find(tag);
        return samples == cache.attentionDetector.samples.end() ? 0 : samples->second.size();
    }
    // Another item of the same window.
    static MenuBarItem sameWindow(MenuBarItem item) {
        // The window ID and the bounds stay those of the original, so both items ask for the same
        // pixels under different tags.
        item.tag = tagOf("com.example.copy", item.windowID);
        return item;
    }
    // The picture is the item's size in points at the scale.
    static void expectSized(const CapturedImage& picture, const MenuBarItem& item, double scale) {
        EXPECT_EQ(picture.scale, scale);
        // An item 30 points wide at scale 2 has to be 60 pixels wide; fractional sizes are rounded
        // to the nearest pixel.
        EXPECT_EQ(picture.cgImage->width(), std::lround(item.bounds.width() * scale)) << item.logDescription();
        EXPECT_EQ(picture.cgImage->height(), std::lround(item.bounds.height() * scale)) << item.logDescription();
    }

    test::CaptureServiceDouble captureService;
    int writes = 0;
    // Declared after the counter it increments: members are destroyed in reverse order, so the
    // subscription ends while the counter still exists.
    Subscription countingWrites = cache.images.observe([this] { ++writes; });
};

TEST_F(RefreshTest, ChangedPicturesAreStoredAsTheMostRecentlyUsed) {
    const MenuBarItem first = addBarItem("first", 30);
    const MenuBarItem second = addBarItem("second", 44);
    const MenuBarItemTag earlier = tagOf("com.example.earlier");
    cache.images.set({{earlier, picture()}});
    // Marked before the refresh, so it must end up at the front, behind both refreshed tags in
    // recency.
    cache.accessOrder.markUsed(earlier);

    refresh({first, second});

    expectSized(cache.images.get().at(first.tag), first, 2);
    expectSized(cache.images.get().at(second.tag), second, 2);
    EXPECT_EQ(writes, 2) << "one change per tag";
    EXPECT_EQ(order().front(), earlier);
    // The order between two pictures of the same refresh is left open; just the older tag's place
    // at the front is fixed.
    EXPECT_THAT(order(), UnorderedElementsAre(earlier, first.tag, second.tag));
    EXPECT_THAT(cacheLines.sinceLastLook(), Contains("DEBUG refreshImages: ✓ updated 2/2 items (visually changed)"));
}

TEST_F(RefreshTest, TheSamePixelsAgainChangeNothingButAreSampled) {
    const MenuBarItem item = addBarItem("steady");
    refresh({item});
    const ImageRef first = cache.images.get().at(item.tag).cgImage;
    const MenuBarItemTag later = tagOf("com.example.later");
    // Makes another tag more recent than the item. If the unchanged refresh marked the item as
    // used, the order below would come out reversed.
    cache.accessOrder.markUsed(later);

    refresh({item});

    EXPECT_EQ(writes, 0);
    EXPECT_EQ(cache.images.get().at(item.tag).cgImage, first) << "the stored picture stays";
    EXPECT_THAT(order(), ElementsAre(item.tag, later));
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty());
    // One sample from each of the two refreshes, although the second stored nothing.
    EXPECT_EQ(samplesOf(item.tag), 2u);

    // Another glyph gives the next capture other pixels, so the item is written once and moves
    // behind the later tag in the order.
    world.setGlyph(world.statusItemWithWindow(item.windowID)->id, "★");
    settle();
    refresh({item});
    EXPECT_EQ(writes, 1);
    EXPECT_THAT(order(), ElementsAre(later, item.tag));
}

TEST_F(RefreshTest, APictureIsUnchangedOnlyAtTheSameScaleWithTheSameSizeAndBytes) {
    const MenuBarItemTag tag = tagOf("com.example.item");
    const ImageRef stored = test::solidImage(4, 2, {200, 10, 10, 255});
    struct Case {
        const char* name;
        CapturedImage fresh;
        bool changed;
    };
    // The pictures of 4 by 2 and 2 by 4 pixels both hold 8 pixels of one colour, so comparing
    // bytes alone would take them for equal; the size has to be compared too. Likewise the very
    // same image counts as changed when its scale goes from 2 to 1.
    const std::vector<Case> cases = {
        {"the same image", {stored, 2}, false},
        {"the same image at another scale", {stored, 1}, true},
        {"equal bytes in another image", {test::solidImage(4, 2, {200, 10, 10, 255}), 2}, false},
        {"the same pixels at another scale", {test::solidImage(4, 2, {200, 10, 10, 255}), 1}, true},
        {"as many equal bytes in another size", {test::solidImage(2, 4, {200, 10, 10, 255}), 2}, true},
        {"other bytes", {test::solidImage(4, 2, {10, 200, 10, 255}), 2}, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case starts from the same stored picture with no order and no samples, so a tag
        // found in the order or a sample counted below comes from this one call.
        cache.images.set({{tag, {stored, 2}}});
        cache.accessOrder.clear();
        cache.attentionDetector.samples.clear();
        writes = 0;
        cacheLines.sinceLastLook();

        // Skips the capture and hands over the finished pictures, which allows scales and sizes
        // that the simulated items would not produce.
        cache.applyRefreshedImages({{tag, testCase.fresh}});

        EXPECT_EQ(writes, testCase.changed ? 1 : 0);
        const CapturedImage kept{stored, 2};
        EXPECT_EQ(cache.images.get().at(tag), testCase.changed ? testCase.fresh : kept);
        EXPECT_EQ(cache.accessOrder.contains(tag), testCase.changed);
        EXPECT_EQ(samplesOf(tag), 1u) << "sampled either way";
        const auto lines = cacheLines.sinceLastLook();
        if (testCase.changed) {
            EXPECT_THAT(lines, Contains("DEBUG refreshImages: ✓ updated 1/1 items (visually changed)"));
        } else {
            EXPECT_THAT(lines, IsEmpty());
        }
    }

    // The log counts changed pictures against pictures handed in: the first tag is unchanged and
    // the second is new, hence 1/2.
    cache.images.set({{tag, {stored, 2}}});
    cache.applyRefreshedImages({{tag, {stored, 2}}, {tagOf("com.example.new"), picture()}});
    EXPECT_THAT(cacheLines.sinceLastLook(), Contains("DEBUG refreshImages: ✓ updated 1/2 items (visually changed)"))
        << "a tag without a picture gets one";
}

TEST_F(RefreshTest, ItemsWithoutUsableBoundsAreLeftOut) {
    const MenuBarItem whole = addBarItem("whole");
    const MenuBarItem gone = addBarItem("gone");
    // Removing the status item leaves a MenuBarItem whose window no longer exists. It is dropped
    // without a log line, unlike the flat item below.
    world.removeStatusItem(world.statusItemWithWindow(gone.windowID)->id);
    const sim::Pid owner = launch("com.example.flat");
    // This window exists but is 0 points wide and 22 high, which is the 0.0x22.0 in the log line.
    const MenuBarItem flat = itemOfWindow(world.openWindow(owner, "Item", makeRect(400, 2, 0, 22)), owner);
    settle();

    refresh({gone, flat, whole});
    EXPECT_THAT(tagsOf(cache.images.get()), ElementsAre(whole.tag));
    // The total of 1/1 leaves out the two skipped items: it counts pictures that were taken, not
    // items asked for.
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("DEBUG refreshImages: skipping degenerate bounds for " + flat.logDescription() +
                                " (0.0x22.0)",
                            "DEBUG refreshImages: ✓ updated 1/1 items (visually changed)"));

    // With no item left the refresh ends early and says so, and the picture stored before stays
    // unwritten.
    refresh({gone, flat});
    EXPECT_THAT(cacheLines.sinceLastLook(), Contains("DEBUG refreshImages: no items with bounds, skipping"));
    EXPECT_EQ(writes, 0);
}

// The item is 30 points wide and the refresh expects 2 pixels a point.
TEST_F(RefreshTest, AnUnusableCompositeChangesNothing) {
    const MenuBarItem item = addBarItem("item", 30);
    struct Case {
        const char* name;
        sim::FaultKind kind;
        std::int64_t target;
        std::string line;
    };
    // At four pixels a point the 30 point item gives 120 pixels where 60 are expected, which is
    // refused as implausible. Each case must leave exactly one line, so a refresh that gave up
    // cannot also report an update.
    const std::vector<Case> cases = {
        {"no composite", sim::FaultKind::errorCode, 0, "DEBUG refreshImages: capture failed, skipping"},
        {"four pixels a point", sim::FaultKind::otherScale, 4,
         "DEBUG refreshImages: implausible scale (120px for a 30.0pt union at expected scale 2.0), skipping"},
        {"a transparent composite", sim::FaultKind::transparentImage, 0,
         "DEBUG refreshImages: composite is transparent, skipping"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        armScreenshotFault(testCase.kind, testCase.target);
        refresh({item});
        EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre(testCase.line));
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(samplesOf(item.tag), 0u) << "nothing sampled";
    }
}

TEST_F(RefreshTest, ACompositeAtAnotherWholeScaleIsStoredAtTheScaleItHas) {
    const MenuBarItem item = addBarItem("item", 44);
    // One pixel a point instead of two: the 44 point item comes back 44 pixels wide. Unlike the
    // fourfold scale above this is accepted, and the picture is stored with scale 1 so that its
    // size in points stays right.
    armScreenshotFault(sim::FaultKind::otherScale, 1);
    refresh({item});
    expectSized(cache.images.get().at(item.tag), item, 1);
    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains("DEBUG refreshImages: capture scale 1.0 differs from display scale 2.0; using the captured "
                         "scale"));
}

TEST_F(RefreshTest, OfTwoItemsOfOneWindowTheLaterGetsThePicture) {
    for (const Path path : {Path::composite, Path::captureService}) {
        SCOPED_TRACE(nameOf(path));
        // Drops the pictures of the previous path, since the check expects a single tag in the
        // map.
        cache.clearAll();
        const MenuBarItem item = addBarItem("shared" + nameOf(path));
        refresh({item, sameWindow(item)}, path);
        EXPECT_THAT(tagsOf(cache.images.get()), ElementsAre(sameWindow(item).tag));
    }
}

TEST_F(RefreshTest, TheCaptureServicePicturesItemsAtTheScaleOfEachFrame) {
    const MenuBarItem answered = addBarItem("answered");
    const MenuBarItem unanswered = addBarItem("unanswered");
    // Answers with a frame for window 999, which nobody asked for, and one for the first item at
    // scale 3. The second item gets no frame.
    captureService.answer([&](const Corvin::CaptureBatchRequest&) {
        Corvin::Frame frame = test::capturedFrame(answered.windowID);
        frame.scale = 3;
        return std::vector<Corvin::Frame>{test::capturedFrame(999), frame};
    });
    // Without the screen capture the refresh is the capture service's.
    const std::vector<std::function<Task<void>()>> entries = {
        [&] { return cache.refreshImages({answered, unanswered}, false, 2); },
        [&] { return cache.refreshImagesViaCaptureService({answered, unanswered}, 2); },
    };
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        SCOPED_TRACE(entry);
        // The unanswered item starts with a picture, so the test can tell a picture left alone
        // from one removed or replaced. Setting the map afresh also drops the answered item's
        // picture, so the second entry point has to store it again.
        const CapturedImage kept = picture();
        cache.images.set({{unanswered.tag, kept}});
        cacheLines.sinceLastLook();

        await(entries[entry]());

        const CapturedImage& stored = cache.images.get().at(answered.tag);
        EXPECT_EQ(stored.scale, 3);
        EXPECT_EQ(stored.cgImage->width(), 2);
        EXPECT_EQ(cache.images.get().at(unanswered.tag), kept);
        // Neither the frame of window 999 nor the unanswered item counts in the total.
        EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("DEBUG refreshImages: ✓ updated 1/1 items (visually changed)"));
        EXPECT_EQ(captureService.captureRequests().back().windowIDs,
                  (std::vector<WindowID>{answered.windowID, unanswered.windowID}));
        EXPECT_EQ(captureService.captureRequests().back().optionRawValue, 9u);
        // The request carries the scale the caller expects, 2, while the stored picture takes the
        // 3 of its frame.
        EXPECT_EQ(captureService.captureRequests().back().expectedScale, 2);
    }
}

TEST_F(RefreshTest, NoItemsAskTheCaptureServiceNothing) {
    // Not a single request of any kind reaches the service, rather than a batch with no windows in
    // it.
    await(cache.refreshImagesViaCaptureService({}, 2));
    EXPECT_THAT(captureService.service().requestCases(), IsEmpty());
}

TEST_F(RefreshTest, ACancelledRefreshAppliesNothing) {
    const MenuBarItem item = addBarItem("item");
    for (const Path path : {Path::composite, Path::captureService}) {
        SCOPED_TRACE(nameOf(path));
        auto refreshing = startTask(loop, cache.refreshImages({item}, path == Path::composite, 2));
        // Cancelled right after starting, before the test settles the loop or moves the clock.
        refreshing.cancel();
        // Runs the loop by hand, letting ready work finish and then moving the simulated clock by
        // 1 ms. After 1000 steps, one simulated second, it gives up, so a refresh that never ends
        // fails the assertion below instead of hanging the test.
        for (int step = 0; step < 1000 && !refreshing.isFinished(); ++step) {
            settle();
            time.advance(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(refreshing.isFinished());
        EXPECT_THAT(cache.images.get(), IsEmpty());
        EXPECT_EQ(samplesOf(item.tag), 0u);
    }
}

}  // namespace
}  // namespace vell
