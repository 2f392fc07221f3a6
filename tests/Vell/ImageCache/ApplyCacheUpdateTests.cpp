/*
 * Exercises the step that merges new captures into the image cache. applyCacheUpdate takes the
 * captured pictures, the tags of the current items and a display, and must keep four pieces of
 * state in step: the pictures, their order of use, the snapshot per display and the last captured
 * display. Old pictures stay while their item is current or has a failure record, and above 200
 * the least recently used ones that are not current go as well. The tests fill the pictures and
 * the order by hand, so a test that sets one has to set the other too, unless the mismatch is its
 * point.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "tests/Vell/ItemManager/TestItems.h"

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

using ImageMap = MenuBarItemImageCache::ImageMap;

class ApplyCacheUpdateTest : public test::ImageCacheTest {
protected:
    ApplyCacheUpdateTest() { setUpCache(); }

    // Numbers the names from 0, so items("item", 2) gives item0 and item1; the tests mark them
    // used in this order, which makes item0 the oldest.
    static std::vector<MenuBarItem> items(const std::string& prefix, int count) {
        std::vector<MenuBarItem> made;
        for (int index = 0; index < count; ++index) made.push_back(test::itemWithTag(tagOf(prefix + std::to_string(index))));
        return made;
    }
    static std::unordered_set<MenuBarItemTag> tags(const std::vector<MenuBarItem>& of) {
        std::unordered_set<MenuBarItemTag> collected;
        for (const MenuBarItem& item : of) collected.insert(item.tag);
        return collected;
    }
    static std::vector<MenuBarItemTag> tagList(const std::vector<MenuBarItem>& of) {
        std::vector<MenuBarItemTag> listed;
        for (const MenuBarItem& item : of) listed.push_back(item.tag);
        return listed;
    }
    static ImageMap picturesOf(const std::vector<MenuBarItemTag>& of) {
        ImageMap pictures;
        for (const MenuBarItemTag& tag : of) pictures.emplace(tag, picture());
        return pictures;
    }
    // The items are current and hold pictures, used in their order.
    void holdCurrent(const std::vector<MenuBarItem>& current) {
        setSections(current);
        for (const MenuBarItem& item : current) {
            cache.images.modify([&](ImageMap& pictures) { pictures.emplace(item.tag, picture()); });
            cache.accessOrder.markUsed(item.tag);
        }
        // Looking at the log uses up the lines of the set-up, so that a test sees only what its
        // own update writes.
        cacheLines.sinceLastLook();
    }
    void apply(const ImageMap& captured, const std::vector<MenuBarItem>& current) {
        cache.applyCacheUpdate(captured, tags(current), builtIn);
    }
    // The front is the least recently used tag and the back the most recently used one.
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
};

TEST_F(ApplyCacheUpdateTest, AnUpdateWithoutCapturesDropsThePicturesOfItemsGoneAndLeavesTheSnapshots) {
    const auto current = items("item", 2);
    holdCurrent(current);
    // This item is neither current nor recorded as failing, so its picture must go: three are
    // held, one is removed and two are left, which are the figures in the expected log line.
    const MenuBarItemTag gone = tagOf("gone");
    cache.images.modify([&](ImageMap& pictures) { pictures.emplace(gone, picture()); });
    cache.accessOrder.markUsed(gone);

    apply({}, current);

    EXPECT_THAT(tagsOf(cache.images.get()), UnorderedElementsAre(current[0].tag, current[1].tag));
    EXPECT_THAT(order(), ElementsAre(current[0].tag, current[1].tag));
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Image cache: 2 images, LRU order: 2 entries (removed 1 stale+invalid images)"));
    EXPECT_TRUE(cache.imagesByDisplay.empty());
    EXPECT_FALSE(cache.lastCaptureDisplayID.get());
}

TEST_F(ApplyCacheUpdateTest, AFailedItemKeepsItsPictureWhileCurrentOrWhileItHasAFailureRecord) {
    const auto current = items("item", 1);
    holdCurrent(current);
    const MenuBarItem failing = test::itemWithTag(tagOf("failing"));
    cache.images.modify([&](ImageMap& pictures) { pictures.emplace(failing.tag, picture()); });
    cache.accessOrder.markUsed(failing.tag);
    // The item is missing from the list given to apply, so this record alone keeps its picture.
    cache.recordCaptureFailure(failing, WallClock::now());
    const CapturedImage kept = cache.images.get().at(current[0].tag);

    apply({}, current);

    EXPECT_THAT(tagsOf(cache.images.get()), UnorderedElementsAre(current[0].tag, failing.tag));
    EXPECT_EQ(cache.images.get().at(current[0].tag), kept);
}

TEST_F(ApplyCacheUpdateTest, AnItemUnderANewWindowEndsWithOneEntryUnderItsNewTag) {
    const MenuBarItem before = test::itemWithTag(tagOf("app", 7));
    const MenuBarItem after = test::itemWithTag(tagOf("app", 8));
    const MenuBarItem battery =
        test::itemWithTag({MenuBarItemTag::Namespace::string("com.apple.controlcenter"), "Battery", 3, 0});
    holdCurrent({before, battery});
    // The old and new tags differ only in the number 7 or 8. The order starts as before, battery;
    // the update drops the old tag and puts the captured one at the recent end, giving battery,
    // after.
    setSections({after, battery});

    const ImageMap captured = picturesOf({after.tag});
    apply(captured, {after, battery});

    EXPECT_THAT(tagsOf(cache.images.get()), UnorderedElementsAre(after.tag, battery.tag));
    EXPECT_EQ(cache.images.get().at(after.tag), captured.at(after.tag));
    EXPECT_THAT(order(), ElementsAre(battery.tag, after.tag));
}

TEST_F(ApplyCacheUpdateTest, ACaptureMovesItsTagToTheMostRecentlyUsedEnd) {
    const auto current = items("item", 3);
    holdCurrent(current);
    apply(picturesOf({current[0].tag}), current);
    EXPECT_THAT(order(), ElementsAre(current[1].tag, current[2].tag, current[0].tag));
}

TEST_F(ApplyCacheUpdateTest, AboveTwoHundredTheLeastRecentlyUsedPicturesOfItemsNotCurrentAreEvicted) {
    struct Case {
        int cached;
        int current;
        std::vector<std::string> evictionLines;
        std::size_t left;
    };
    // At 200 pictures nothing is evicted; at 201 one has to go. With 205 pictures the excess is 5,
    // but 203 belong to current items and are protected, so only 2 can go and 203 stay, which is
    // still above the limit.
    const std::vector<Case> cases = {
        {200, 0, {}, 200},
        {201, 0, {"INFO LRU cache eviction: removed 1 least recently used images (0 protected)"}, 200},
        {205, 203, {"INFO LRU cache eviction: removed 2 least recently used images (203 protected)"}, 203},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.cached);
        cache.clearAll();
        // The failure records keep the pictures of items that are not current.
        const auto all = items("item", testCase.cached);
        // The current items are taken from the end of the list, so the others are the least
        // recently used. With 205 and 203 these are item0 and item1, the two to be evicted.
        const std::vector<MenuBarItem> current(all.end() - testCase.current, all.end());
        for (const MenuBarItem& item : all) {
            if (!tags(current).contains(item.tag)) cache.recordCaptureFailure(item, WallClock::now());
        }
        setSections(current);
        cache.images.set(picturesOf(tagList(all)));
        for (const MenuBarItem& item : all) cache.accessOrder.markUsed(item.tag);
        cacheLines.sinceLastLook();

        apply({}, current);

        EXPECT_EQ(cache.images.get().size(), testCase.left);
        const auto lines = cacheLines.sinceLastLook();
        for (const std::string& line : testCase.evictionLines) EXPECT_THAT(lines, Contains(line));
        if (testCase.evictionLines.empty()) {
            EXPECT_THAT(lines, Not(Contains(HasSubstr("LRU cache eviction"))));
        }
        if (testCase.left < static_cast<std::size_t>(testCase.cached)) {
            EXPECT_FALSE(cache.images.get().contains(all[0].tag)) << "the least recently used goes first";
        }
        // An eviction has to take the tag out of the order as well, or the order would outgrow the
        // pictures.
        EXPECT_EQ(cache.accessOrder.size(), cache.images.get().size());
    }
}

TEST_F(ApplyCacheUpdateTest, APictureMissingFromTheOrderIsEvictedFirst) {
    // One picture above the limit, so exactly one is evicted. Every item has a failure record,
    // which leaves the order of use to decide which one.
    const auto all = items("item", 201);
    for (const MenuBarItem& item : all) cache.recordCaptureFailure(item, WallClock::now());
    setSections({});
    cache.images.set(picturesOf(tagList(all)));
    for (const MenuBarItem& item : all) {
        // Item 100 has a picture but no place in the order. It must go before item 0, the oldest
        // that has one; the count of 200 alone would not tell the two apart.
        if (item.tag != all[100].tag) cache.accessOrder.markUsed(item.tag);
    }
    cacheLines.sinceLastLook();

    apply({}, {});

    EXPECT_EQ(cache.images.get().size(), 200u);
    EXPECT_FALSE(cache.images.get().contains(all[100].tag));
    EXPECT_TRUE(cache.images.get().contains(all[0].tag));
}

TEST_F(ApplyCacheUpdateTest, TheSizeLineIsWrittenAboveThirtyPicturesOrWhenTheCacheShrank) {
    // The limit is exclusive: 30 pictures with nothing removed write no line, 31 do. The first
    // test of this file shows the other trigger, a line for only 2 pictures because one was
    // removed.
    for (const int count : {30, 31}) {
        SCOPED_TRACE(count);
        cache.clearAll();
        const auto current = items("item", count);
        holdCurrent(current);
        apply({}, current);
        const auto lines = cacheLines.sinceLastLook();
        if (count == 30) {
            EXPECT_THAT(lines, IsEmpty());
        } else {
            EXPECT_THAT(lines, ElementsAre("INFO Image cache: 31 images, LRU order: 31 entries (removed 0 stale+invalid images)"));
        }
    }
}

TEST_F(ApplyCacheUpdateTest, TheCapturedDisplayKeepsASnapshotOfItsPictures) {
    const auto current = items("item", 2);
    setSections(current);
    const ImageMap captured = picturesOf({current[0].tag, current[1].tag});
    int displayChanges = 0;
    const Subscription watching = cache.lastCaptureDisplayID.observe([&] { ++displayChanges; });

    apply(captured, current);

    EXPECT_EQ(cache.lastCaptureDisplayID.get(), builtIn);
    ASSERT_TRUE(cache.imagesByDisplay.contains(builtIn));
    EXPECT_EQ(cache.imagesByDisplay.at(builtIn), captured);
    // A second update for the same display sets the same ID again, which must not notify, so the
    // count stays at 1.
    apply(picturesOf({current[0].tag}), current);
    EXPECT_EQ(displayChanges, 1) << "told only when the display changed";
}

TEST_F(ApplyCacheUpdateTest, ASnapshotOfTagsWithoutPicturesStoresNothing) {
    // The tag has no picture in the cache, so there is nothing to snapshot, and neither the
    // display's entry nor the last captured display may be set.
    cache.updateDisplaySnapshot(builtIn, {tagOf("nothing")});
    EXPECT_TRUE(cache.imagesByDisplay.empty());
    EXPECT_FALSE(cache.lastCaptureDisplayID.get());
}

TEST_F(ApplyCacheUpdateTest, ClearingASectionThatHoldsEveryPictureForgetsTheCaptureDisplay) {
    const auto visible = items("visible", 2);
    const auto hidden = items("hidden", 1);
    setSections(visible, hidden);
    // The list of current items is empty here, yet pictures captured in the same update stay, as
    // the check after the first clearing shows.
    apply(picturesOf({visible[0].tag, visible[1].tag, hidden[0].tag}), {});

    cache.clearImages(MenuBarSectionName::hidden);
    EXPECT_THAT(tagsOf(cache.images.get()), UnorderedElementsAre(visible[0].tag, visible[1].tag));
    EXPECT_EQ(cache.lastCaptureDisplayID.get(), builtIn);

    // Clearing the hidden section left two pictures, so the display was kept. This call removes
    // the last ones, and with them the order and the display must go.
    cache.clearImages(MenuBarSectionName::visible);
    EXPECT_THAT(tagsOf(cache.images.get()), IsEmpty());
    EXPECT_TRUE(cache.accessOrder.empty());
    EXPECT_FALSE(cache.lastCaptureDisplayID.get());
}

}  // namespace
}  // namespace vell
