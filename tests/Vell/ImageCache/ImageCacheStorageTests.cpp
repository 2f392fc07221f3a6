#include "tests/Vell/ImageCache/ImageCacheFixture.h"

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class ImageCacheStorageTest : public test::ImageCacheTest {
protected:
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
    std::vector<MenuBarItemTag> cachedTags() const { return tagsOf(cache.images.get()); }
    // Pictures under the tags, used in the order given.
    void store(const std::vector<MenuBarItemTag>& tags) {
        MenuBarItemImageCache::ImageMap pictures;
        for (const MenuBarItemTag& tag : tags) pictures.emplace(tag, picture());
        cache.images.set(std::move(pictures));
        cache.accessOrder.clear();
        for (const MenuBarItemTag& tag : tags) cache.accessOrder.markUsed(tag);
    }
};

TEST_F(ImageCacheStorageTest, ReadingAPictureMarksItMostRecentlyUsed) {
    store({tagOf("a"), tagOf("b"), tagOf("c")});
    ASSERT_TRUE(cache.image(tagOf("a")));
    EXPECT_THAT(order(), ElementsAre(tagOf("b"), tagOf("c"), tagOf("a")));
    EXPECT_FALSE(cache.image(tagOf("missing")));
    EXPECT_THAT(order(), ElementsAre(tagOf("b"), tagOf("c"), tagOf("a")));
}

TEST_F(ImageCacheStorageTest, ThePointSizedImageIsTrimmedAndMadeOncePerPicture) {
    // A 6 by 4 picture at scale 2 with a 2 by 2 opaque square in its middle.
    std::vector<test::Rgba> pixels(24, test::Rgba{0, 0, 0, 0});
    for (const int index : {8, 9, 14, 15}) pixels[index] = {10, 20, 30, 255};
    const CapturedImage framed{test::makeImage(6, 4, pixels), 2};
    cache.images.set({{tagOf("a"), framed}, {tagOf("clear"), CapturedImage{test::solidImage(4, 4, {0, 0, 0, 0}), 2}}});

    const auto first = cache.nsImage(tagOf("a"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), (Size{1, 1}));
    EXPECT_EQ(cache.nsImage(tagOf("a")), first) << "reused while the picture stays";
    cache.images.set({{tagOf("a"), CapturedImage{test::solidImage(4, 2, {1, 2, 3, 255}), 2}}});
    const auto second = cache.nsImage(tagOf("a"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "made again for a new picture";
    EXPECT_EQ(second->size(), (Size{2, 1}));

    cache.images.set({{tagOf("clear"), CapturedImage{test::solidImage(4, 4, {0, 0, 0, 0}), 2}}});
    EXPECT_FALSE(cache.nsImage(tagOf("clear"))) << "transparent throughout";
    EXPECT_FALSE(cache.nsImage(tagOf("a"))) << "no picture any more";
    EXPECT_FALSE(cache.trimmedImages.contains(tagOf("a")));
}

TEST_F(ImageCacheStorageTest, EvictionCandidatesTakeUnorderedPicturesFirstThenTheLeastRecentlyUsed) {
    store({tagOf("a"), tagOf("b"), tagOf("c"), tagOf("d")});
    cache.accessOrder.remove(tagOf("c"));
    cache.accessOrder.markUsed(tagOf("orphan"));  // in the order without a picture
    struct Case {
        std::size_t count;
        std::unordered_set<MenuBarItemTag> protecting;
        std::vector<MenuBarItemTag> candidates;
    };
    const std::vector<Case> cases = {
        {1, {}, {tagOf("c")}},
        {3, {}, {tagOf("c"), tagOf("a"), tagOf("b")}},
        {3, {tagOf("c"), tagOf("a")}, {tagOf("b"), tagOf("d")}},
        {9, {}, {tagOf("c"), tagOf("a"), tagOf("b"), tagOf("d")}},
        {0, {}, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.count);
        EXPECT_EQ(cache.evictionCandidates(testCase.count, testCase.protecting), testCase.candidates);
    }
    EXPECT_EQ(cache.images.get().size(), 4u) << "nothing changed";
}

TEST_F(ImageCacheStorageTest, ACachedImageMatchesExactlyThenBySameItemOutsideWellKnownNamespaces) {
    const CapturedImage app = picture();
    const CapturedImage clock = picture();
    const MenuBarItemTag controlCenter{MenuBarItemTag::Namespace::string("com.apple.controlcenter"), "Battery", 5, 0};
    const MenuBarItemImageCache::ImageMap pictures = {{tagOf("app", 7), app}, {controlCenter, clock}};
    struct Case {
        const char* name;
        MenuBarItemTag tag;
        std::optional<CapturedImage> found;
    };
    const std::vector<Case> cases = {
        {"exact", tagOf("app", 7), app},
        {"another window of the same item", tagOf("app", 8), app},
        {"another instance", tagOf("app", 7, 1), std::nullopt},
        {"a well-known namespace compares without its window", {controlCenter.namespace_, "Battery", 9, 0}, clock},
        {"another item", tagOf("other"), std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(MenuBarItemImageCache::cachedImage(testCase.tag, pictures), testCase.found);
    }
}

TEST_F(ImageCacheStorageTest, InvalidEntriesAreThoseOfNoCurrentItemNorAKeptTag) {
    const MenuBarItem current = addBarItem("current");
    setSections({current});
    MenuBarItemTag movedWindow = current.tag;
    movedWindow.windowID = 999;
    store({current.tag, movedWindow, tagOf("failing"), tagOf("gone")});
    setUpCache();
    cacheLines.sinceLastLook();

    cache.removeInvalidEntries({tagOf("failing", 3)});

    EXPECT_THAT(cachedTags(), UnorderedElementsAre(current.tag, movedWindow, tagOf("failing")));
    EXPECT_THAT(order(), ElementsAre(current.tag, movedWindow, tagOf("failing")));
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Cache cleanup: removed 1 invalid entries with missing window information"));
    cache.removeInvalidEntries({tagOf("failing")});
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty()) << "nothing removed, nothing said";
}

TEST_F(ImageCacheStorageTest, WithoutTheApplicationStateNoEntryIsInvalid) {
    MenuBarItemImageCache unset(nullptr, {{tagOf("gone"), picture()}});
    unset.removeInvalidEntries({});
    EXPECT_EQ(unset.images.get().size(), 1u);
}

TEST_F(ImageCacheStorageTest, ClearAllForgetsEverythingAndManualCleanupTheInvalidAndTheFailures) {
    setUpCache();
    const MenuBarItem current = addBarItem("current");
    setSections({current});
    store({current.tag, tagOf("gone")});
    cache.recordCaptureFailure(current, WallClock::now());
    cache.imagesByDisplay[builtIn] = {{current.tag, picture()}};
    cacheLines.sinceLastLook();

    cache.manualCleanup();
    EXPECT_THAT(cachedTags(), ElementsAre(current.tag));
    EXPECT_THAT(cache.failedCaptureTags(), IsEmpty());
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Cache cleanup: removed 1 invalid entries with missing window information",
                            "INFO Manual cleanup: cleared 1 invalid entries and 1 failed-capture records"));

    cache.lastCaptureDisplayID.set(builtIn);
    cache.recordCaptureFailure(current, WallClock::now());
    int displayChanges = 0;
    const Subscription watching = cache.lastCaptureDisplayID.observe([&] { ++displayChanges; });
    cache.clearAll();
    EXPECT_THAT(cachedTags(), IsEmpty());
    EXPECT_TRUE(cache.accessOrder.empty());
    EXPECT_TRUE(cache.imagesByDisplay.empty());
    EXPECT_FALSE(cache.lastCaptureDisplayID.get());
    EXPECT_THAT(cache.failedCaptureTags(), IsEmpty());
    cache.clearAll();
    EXPECT_EQ(displayChanges, 1) << "told only when a display was set";
}

TEST_F(ImageCacheStorageTest, TheStatusBlockNamesItsReason) {
    store({tagOf("a")});
    cache.logCacheStatus("test");
    const auto lines = cacheLines.sinceLastLook();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("INFO === Image Cache Status: test ===", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace vell
