/*
 * Checks the bookkeeping around the cached menu bar pictures: lookup by tag, trimmed copies,
 * eviction, removal of invalid entries, clearing, memory pressure and the status text. The tests
 * set the cache's own state directly, chiefly the picture map, the access order and the
 * per-display snapshots, then make a call and read that state back. The store() helper puts the
 * picture map and the access order in step, and some tests then break that match on purpose. The
 * log reader hands out what came since the previous look, so a test looks once to drop setup lines
 * before the call it judges.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// The log writes the block on one line, its line breaks as "\n".
std::vector<std::string> statusBlockLines(const std::string& text) {
    // Cuts at each backslash followed by an n, two characters in the log text, and adds whatever
    // follows the last one. The result has one line more than there are breaks: text without a
    // break gives one line, and a closing break gives an empty last line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\\n"); end != std::string::npos; end = text.find("\\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Gives the tests a view of the two structures that must agree, the pictures and their order of
// use, and a way to fill both together.
class ImageCacheStorageTest : public test::ImageCacheTest {
protected:
    // Front to back is least to most recently used, because marking a tag moves it to the back.
    // Tests rely on this when they read back() as the latest use.
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
    std::vector<MenuBarItemTag> cachedTags() const { return tagsOf(cache.images.get()); }
    // Pictures under the tags, used in the order given.
    void store(const std::vector<MenuBarItemTag>& tags) {
        MenuBarItemImageCache::ImageMap pictures;
        for (const MenuBarItemTag& tag : tags) pictures.emplace(tag, picture());
        // Replaces the whole map, so pictures from an earlier case are gone. The order has to be
        // cleared as well, or it would still hold tags that no longer have a picture.
        cache.images.set(std::move(pictures));
        cache.accessOrder.clear();
        for (const MenuBarItemTag& tag : tags) cache.accessOrder.markUsed(tag);
    }
};

TEST_F(ImageCacheStorageTest, ReadingAPictureMarksTheStoredTagMostRecentlyUsed) {
    // Stored with window 5 and asked for with window 9 below, to show that the window plays no
    // part for this namespace.
    const MenuBarItemTag battery{MenuBarItemTag::Namespace::controlCenter(), "Battery", 5, 0};
    struct Case {
        const char* name;
        MenuBarItemTag asked;
        std::optional<MenuBarItemTag> marked;  // none: not found, the order unchanged
    };
    // The lookups differ from a stored tag in one part at a time: window, instance or item. A
    // different window still finds the picture, while a different instance or item does not.
    const std::vector<Case> cases = {
        {"exact", tagOf("a"), tagOf("a")},
        {"another window of the same item: the stored window", tagOf("b", 9), tagOf("b", 7)},
        {"a well-known namespace whatever its window", {battery.namespace_, "Battery", 9, 0}, battery},
        {"another instance", tagOf("b", 7, 1), std::nullopt},
        {"another item", tagOf("missing"), std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Stored afresh for each case, since a successful read changes the order. The tag c goes
        // in last, so no expected tag is at the back already and a read that marks nothing would
        // be noticed.
        store({tagOf("a"), tagOf("b"), battery, tagOf("c")});
        const std::vector<MenuBarItemTag> before = order();
        const std::optional<CapturedImage> found = cache.image(testCase.asked);
        // Has to stop the test on a mismatch, because the lines below dereference the found
        // picture.
        ASSERT_EQ(found.has_value(), testCase.marked.has_value());
        if (!testCase.marked) {
            // A miss must not add the asked tag to the order either, or the order would name a tag
            // without a picture.
            EXPECT_EQ(order(), before);
            continue;
        }
        EXPECT_EQ(*found, cache.images.get().at(*testCase.marked));
        EXPECT_EQ(order().back(), *testCase.marked);
        // Compared separately because tags in a well-known namespace match whatever their window:
        // the check above would also accept battery with window 9 in place of 5.
        EXPECT_EQ(order().back().windowID, testCase.marked->windowID) << "the stored tag, not the one asked with";
        // Marking moves the tag and does not append it a second time.
        EXPECT_EQ(order().size(), before.size());
    }
}

TEST_F(ImageCacheStorageTest, ThePointSizedImageLosesOnlyItsTransparentSideColumnsAndIsMadeOncePerPicture) {
    // A 6 by 4 picture at scale 2 with a 2 by 2 opaque square in its middle.
    std::vector<test::Rgba> pixels(24, test::Rgba{0, 0, 0, 0});
    // With six pixels to a row, 8 and 9 are columns 2 and 3 of row 1, and 14 and 15 are the same
    // columns of row 2. Rows 0 and 3 and the two columns on either side stay transparent.
    for (const int index : {8, 9, 14, 15}) pixels[index] = {10, 20, 30, 255};
    const CapturedImage framed{test::makeImage(6, 4, pixels), 2};
    cache.images.set({{tagOf("a"), framed}, {tagOf("clear"), CapturedImage{test::solidImage(4, 4, {0, 0, 0, 0}), 2}}});

    const auto first = cache.nsImage(tagOf("a"));
    ASSERT_TRUE(first);
    // Two columns by four rows at scale 2 make 1 by 2 points. The transparent top and bottom rows
    // count, otherwise the height would be 1.
    EXPECT_EQ(first->size(), (Size{1, 2})) << "two columns kept, every row";
    EXPECT_EQ(cache.nsImage(tagOf("a")), first) << "reused while the picture stays";
    EXPECT_FALSE(cache.nsImage(tagOf("clear"))) << "transparent throughout";
    EXPECT_FALSE(cache.trimmedImages.contains(tagOf("clear")));

    // The same tag gets another picture, so a copy kept by tag alone would be out of date. This
    // one is opaque throughout, nothing is trimmed, and 4 by 2 pixels become 2 by 1 points.
    cache.images.set({{tagOf("a"), CapturedImage{test::solidImage(4, 2, {1, 2, 3, 255}), 2}}});
    const auto second = cache.nsImage(tagOf("a"));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "made again for a new picture";
    EXPECT_EQ(second->size(), (Size{2, 1}));

    // The picture for a goes away while its trimmed copy is still held. Asking for it must give
    // nothing and drop that copy.
    cache.images.set({{tagOf("b"), picture()}, {tagOf("c"), picture()}});
    EXPECT_FALSE(cache.nsImage(tagOf("a"))) << "no picture any more";
    EXPECT_FALSE(cache.trimmedImages.contains(tagOf("a")));
    // Fills the trimmed copies with two entries that both lose their picture in the next step. If
    // they were not pruned, asking for d would leave three.
    ASSERT_TRUE(cache.nsImage(tagOf("b")));
    ASSERT_TRUE(cache.nsImage(tagOf("c")));
    cache.images.set({{tagOf("d"), picture()}});
    ASSERT_TRUE(cache.nsImage(tagOf("d")));
    EXPECT_THAT(cache.trimmedImages, ::testing::SizeIs(1)) << "pruned once the pictures are fewer";
}

TEST_F(ImageCacheStorageTest, EvictionCandidatesTakeUnorderedPicturesFirstThenTheLeastRecentlyUsed) {
    store({tagOf("a"), tagOf("b"), tagOf("c"), tagOf("d")});
    // Leaves c with a picture but no place in the order. Together with the orphan below, the order
    // becomes a, b, d, orphan.
    cache.accessOrder.remove(tagOf("c"));
    cache.accessOrder.markUsed(tagOf("orphan"));  // in the order without a picture
    struct Case {
        std::size_t count;
        std::unordered_set<MenuBarItemTag> protecting;
        std::vector<MenuBarItemTag> candidates;
    };
    // Without protection the full sequence is c, then a, b, d; the orphan never shows up, as it
    // has no picture to evict. Protected tags are passed over and do not use up the count. Asking
    // for 9 gives the four there are, and asking for 3 with c and a protected gives two.
    const std::vector<Case> cases = {
        {1, {}, {tagOf("c")}},
        {3, {}, {tagOf("c"), tagOf("a"), tagOf("b")}},
        {3, {tagOf("c"), tagOf("a")}, {tagOf("b"), tagOf("d")}},
        {9, {}, {tagOf("c"), tagOf("a"), tagOf("b"), tagOf("d")}},
        {0, {}, {}},
        {2, {tagOf("a")}, {tagOf("c"), tagOf("b")}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.count);
        EXPECT_EQ(cache.evictionCandidates(testCase.count, testCase.protecting), testCase.candidates);
    }
    // Choosing candidates is separate from removing them, so the caller still has to do the
    // eviction.
    EXPECT_EQ(cache.images.get().size(), 4u) << "nothing changed";
}

TEST_F(ImageCacheStorageTest, ACachedImageMatchesExactlyThenBySameItemOutsideWellKnownNamespaces) {
    const CapturedImage app = picture();
    const CapturedImage clock = picture();
    // Here the namespace is given as a plain string, and the lookup must still treat it as well
    // known: window 9 finds the picture stored under window 5.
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
        // The lookup works on a map handed to it and needs no cache object, so it has no access
        // order to mark.
        EXPECT_EQ(MenuBarItemImageCache::findImage(testCase.tag, pictures), testCase.found);
    }
}

TEST_F(ImageCacheStorageTest, InvalidEntriesAreThoseOfNoCurrentItemNorAKeptTag) {
    const MenuBarItem current = addBarItem("current");
    setSections({current});
    MenuBarItemTag movedWindow = current.tag;
    // Same item, another window. The entry must outlive the cleanup, since validity goes by item
    // and not by window.
    movedWindow.windowID = 999;
    store({current.tag, movedWindow, tagOf("failing"), tagOf("gone")});
    setUpCache();
    cacheLines.sinceLastLook();

    // The kept tag names window 3 while the stored one has another, so it too is matched by item.
    // That leaves gone as the single entry to remove.
    EXPECT_EQ(cache.removeInvalidEntries({tagOf("failing", 3)}), 1u);

    EXPECT_THAT(cachedTags(), UnorderedElementsAre(current.tag, movedWindow, tagOf("failing")));
    // Removal must take the tag out of the order as well, and leave the others in their places.
    EXPECT_THAT(order(), ElementsAre(current.tag, movedWindow, tagOf("failing")));
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Cache cleanup: removed 1 invalid entries with missing window information"));
    EXPECT_EQ(cache.removeInvalidEntries({tagOf("failing")}), 0u);
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty()) << "nothing removed, nothing said";
}

TEST_F(ImageCacheStorageTest, WithoutTheApplicationStateNoEntryIsInvalid) {
    // Without the state there is no list of current items to compare with. Reading that as an
    // empty list would throw away every picture.
    MenuBarItemImageCache unset(nullptr, {{tagOf("gone"), picture()}});
    EXPECT_EQ(unset.removeInvalidEntries({}), 0u);
    EXPECT_EQ(unset.images.get().size(), 1u);
}

TEST_F(ImageCacheStorageTest, ClearAllForgetsEverythingAndManualCleanupTheInvalidAndTheFailures) {
    setUpCache();
    const MenuBarItem current = addBarItem("current");
    setSections({current});
    store({current.tag, tagOf("gone")});
    cache.recordCaptureFailure(current, WallClock::now());
    // Gives clearAll() a snapshot to remove further down; manualCleanup() is not checked against
    // it.
    cache.imagesByDisplay[builtIn] = {{current.tag, picture()}};
    cacheLines.sinceLastLook();

    cache.manualCleanup();
    EXPECT_THAT(cachedTags(), ElementsAre(current.tag));
    EXPECT_THAT(cache.failedCaptureTags(), IsEmpty());
    // Two lines are expected: the shared removal step reports its own count first, then the manual
    // cleanup sums up.
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Cache cleanup: removed 1 invalid entries with missing window information",
                            "INFO Manual cache cleanup completed: removed 1 invalid entries, cleared 1 failed "
                            "captures"));
    cache.manualCleanup();
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("INFO Manual cache cleanup completed: removed 0 invalid entries, cleared 0 failed "
                            "captures"))
        << "said also when nothing went";

    cache.lastCaptureDisplayID.set(builtIn);
    // Recorded again because the manual cleanup has forgotten the first failure, and clearAll()
    // needs one to clear.
    cache.recordCaptureFailure(current, WallClock::now());
    int displayChanges = 0;
    const Subscription watching = cache.lastCaptureDisplayID.observe([&] { ++displayChanges; });
    cache.clearAll();
    EXPECT_THAT(cachedTags(), IsEmpty());
    EXPECT_TRUE(cache.accessOrder.empty());
    EXPECT_TRUE(cache.imagesByDisplay.empty());
    EXPECT_FALSE(cache.lastCaptureDisplayID.get());
    EXPECT_THAT(cache.failedCaptureTags(), IsEmpty());
    // The first call takes the display from set to none and is counted. The second finds none
    // already and must not notify the observer, so the count stays at 1.
    cache.clearAll();
    EXPECT_EQ(displayChanges, 1) << "told only when a display was set";
}

TEST_F(ImageCacheStorageTest, TheStatusBlockGivesSizeOrderFailuresAndMemoryInItsSevenLines) {
    const MenuBarItem current = addBarItem("current");
    struct Case {
        std::size_t images;
        std::string sizeLine;
        std::string memoryLine;
    };
    // The percentage is cut off, not rounded: 199 of 200 is 99.5 and shows as 99, and 1 of 200
    // shows as 0. Memory is taken as 100KB a picture. Setting the map directly is not held to 200,
    // which is how 250 and 125% come about.
    const std::vector<Case> cases = {
        {0, "Cache size: 0/200 (0% full)", "Memory impact: ~0KB (estimated)"},
        {1, "Cache size: 1/200 (0% full)", "Memory impact: ~100KB (estimated)"},
        {199, "Cache size: 199/200 (99% full)", "Memory impact: ~19900KB (estimated)"},
        {250, "Cache size: 250/200 (125% full)", "Memory impact: ~25000KB (estimated)"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.images);
        std::vector<MenuBarItemTag> tags;
        for (std::size_t index = 0; index < testCase.images; ++index) tags.push_back(tagOf("app" + std::to_string(index)));
        store(tags);
        cacheLines.sinceLastLook();
        cache.logCacheStatus("Search panel opened");
        const auto lines = cacheLines.sinceLastLook();
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<std::string> block = statusBlockLines(lines[0]);
        ASSERT_EQ(block.size(), 7u) << lines[0];
        EXPECT_EQ(block[0], "INFO === Image Cache Status: Search panel opened ===");
        EXPECT_EQ(block[1], testCase.sizeLine);
        EXPECT_EQ(block[2], "LRU order count: " + std::to_string(testCase.images));
        EXPECT_EQ(block[4], testCase.memoryLine);
        EXPECT_EQ(block[6], std::string(38, '='));
    }

    store({tagOf("a"), tagOf("b", std::nullopt)});
    // Three failures put an item on the blacklist and a single one does not. Failures are counted
    // by tag, so the copy with another tag makes a second entry: 2 failed, 1 blacklisted.
    for (int failure = 0; failure < 3; ++failure) cache.recordCaptureFailure(current, WallClock::now());
    MenuBarItem other = current;
    other.tag = tagOf("other");
    cache.recordCaptureFailure(other, WallClock::now());
    cacheLines.sinceLastLook();
    cache.logCacheStatus("Periodic update");
    const std::vector<std::string> block = statusBlockLines(cacheLines.sinceLastLook().at(0));
    ASSERT_EQ(block.size(), 7u);
    EXPECT_EQ(block[3], "Failed captures: 2 (blacklisted: 1)");
    // Tags are listed from least to most recently used. The second has no window, so a description
    // without one is covered too.
    EXPECT_EQ(block[5], "LRU order: " + tagOf("a").description() + ", " + tagOf("b", std::nullopt).description());

    cache.clearAll();
    cache.logCacheStatus("cleared");
    // The block is read as the first new line, so clearAll() itself must log nothing here. With an
    // empty cache the block still has its seven lines, the order line ending after its colon and
    // space.
    EXPECT_THAT(statusBlockLines(cacheLines.sinceLastLook().at(0)),
                ElementsAre("INFO === Image Cache Status: cleared ===", "Cache size: 0/200 (0% full)",
                            "LRU order count: 0", "Failed captures: 0 (blacklisted: 0)",
                            "Memory impact: ~0KB (estimated)", "LRU order: ", std::string(38, '=')));
}

TEST_F(ImageCacheStorageTest, MemoryPressureDropsTheOlderHalfAndTheOtherDisplaysPictures) {
    const DisplayID other = builtIn + 1;
    struct Case {
        std::size_t images;
        std::optional<DisplayID> lastCapture;
        std::vector<std::string> kept;  // by bundle, in use order
        std::vector<std::string> lines;
        std::vector<DisplayID> snapshots;
    };
    // Half the pictures, rounded down, stay: 5 keeps 2 and clears 3, and 1 keeps none. Snapshots
    // survive for the last capture display alone, so without such a display they all go. With 0
    // pictures nothing is logged, yet the snapshots are still cut back.
    const std::vector<Case> cases = {
        {5, builtIn, {"app3", "app4"}, {"INFO Memory pressure: Cleared 3 items from cache"}, {builtIn}},
        {4, builtIn, {"app2", "app3"}, {"INFO Memory pressure: Cleared 2 items from cache"}, {builtIn}},
        {1, std::nullopt, {}, {"INFO Memory pressure: Cleared 1 items from cache"}, {}},
        {0, builtIn, {}, {}, {builtIn}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.images);
        std::vector<MenuBarItemTag> tags;
        for (std::size_t index = 0; index < testCase.images; ++index) tags.push_back(tagOf("app" + std::to_string(index)));
        store(tags);
        cache.lastCaptureDisplayID.set(testCase.lastCapture);
        // The built-in display's snapshot holds one tag that is cached in the first case alone and
        // one that never is. Both displays have a snapshot, so dropping the other one can be seen.
        cache.imagesByDisplay = {{builtIn, {{tagOf("app4"), picture()}, {tagOf("gone"), picture()}}},
                                 {other, {{tagOf("app4"), picture()}}}};
        cacheLines.sinceLastLook();

        cache.handleMemoryPressure();

        std::vector<MenuBarItemTag> kept;
        for (const std::string& bundle : testCase.kept) kept.push_back(tagOf(bundle));
        EXPECT_EQ(order(), kept);
        EXPECT_THAT(cachedTags(), UnorderedElementsAreArray(kept));
        EXPECT_EQ(cacheLines.sinceLastLook(), testCase.lines);
        std::vector<DisplayID> snapshots;
        for (const auto& [display, pictures] : cache.imagesByDisplay) snapshots.push_back(display);
        EXPECT_EQ(snapshots, testCase.snapshots);
        // Asked first because operator[] would add an empty snapshot for a display that has none.
        if (cache.imagesByDisplay.contains(builtIn)) {
            EXPECT_EQ(cache.imagesByDisplay[builtIn].contains(tagOf("app4")), cache.images.get().contains(tagOf("app4")));
            EXPECT_FALSE(cache.imagesByDisplay[builtIn].contains(tagOf("gone"))) << "only pictures still cached";
        }
    }
}

TEST_F(ImageCacheStorageTest, UntrackedPicturesGoFirstUnderMemoryPressure) {
    store({tagOf("a"), tagOf("b"), tagOf("c")});
    // With three pictures, one stays and two go. The untracked c goes first although it was used
    // last, then a as the oldest, which leaves b.
    cache.accessOrder.remove(tagOf("c"));
    cache.handleMemoryPressure();
    EXPECT_THAT(cachedTags(), ElementsAre(tagOf("b")));
}

}  // namespace
}  // namespace vell
