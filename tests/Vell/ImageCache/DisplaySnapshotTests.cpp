/*
 * Tests the pictures that the image cache keeps per display, so that a change of display can bring
 * back icons captured there. Preparing a display copies its snapshot's pictures for one section
 * into `images`, or clears that section when the pictures shown belong to another display and
 * nothing can be restored. Storing a snapshot bounds its size and drops those of disconnected
 * displays, and trimming limits all snapshots together, sparing the current display longest. The
 * tests fill `images`, `accessOrder`, `imagesByDisplay` and `lastCaptureDisplayID` themselves,
 * then compare the same state afterwards.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "tests/Vell/ItemManager/TestItems.h"

#include <fmt/format.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

using ImageMap = MenuBarItemImageCache::ImageMap;

class DisplaySnapshotTest : public test::ImageCacheTest {
protected:
    DisplaySnapshotTest() { setUpCache(); }

    static std::vector<MenuBarItemTag> tags(const std::string& prefix, int count) {
        std::vector<MenuBarItemTag> made;
        for (int index = 0; index < count; ++index) made.push_back(tagOf(prefix + std::to_string(index)));
        return made;
    }
    static std::vector<MenuBarItem> itemsOf(const std::vector<MenuBarItemTag>& of) {
        std::vector<MenuBarItem> made;
        for (const MenuBarItemTag& tag : of) made.push_back(test::itemWithTag(tag));
        return made;
    }
    static ImageMap picturesOf(const std::vector<MenuBarItemTag>& of, const CapturedImage& shown = picture()) {
        ImageMap pictures;
        for (const MenuBarItemTag& tag : of) pictures.emplace(tag, shown);
        return pictures;
    }
    // Adds the pictures and marks their tags as used in the order given, so the last tag becomes
    // the most recent. Both steps are needed, because tests expect `images` and `accessOrder` to
    // have the same number of entries.
    void show(const std::vector<MenuBarItemTag>& of) {
        cache.images.modify([&](ImageMap& pictures) { pictures.merge(picturesOf(of)); });
        for (const MenuBarItemTag& tag : of) cache.accessOrder.markUsed(tag);
    }
    // Tags from the least to the most recently used; restored pictures are looked for at the end.
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
    // Counts the pictures of all displays together, so a tag held by two snapshots counts twice.
    std::size_t snapshotPictures() const {
        std::size_t total = 0;
        for (const auto& [display, snapshot] : cache.imagesByDisplay) total += snapshot.size();
        return total;
    }
};

using Items = std::vector<int>;

// The hidden section holds three items; the cache is asked for them on the built-in display.
struct PrepareCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    std::optional<Items> inSnapshot;  // the items the built-in display's snapshot holds, if it has one
    // The snapshot's tags then carry another window than the section's items, so a picture is
    // found only if the lookup does not insist on an identical tag.
    bool snapshotUnderEarlierWindows = false;
    // When false, the last capture was on a display other than the one asked for.
    bool lastCaptureIsThisDisplay = false;
    Items shownBefore;  // the items with a picture in `images` beforehand
    // Whether the section still needs a capture. It is false once all three items are restored,
    // and also when nothing is restored but this display is already current and shows a picture.
    bool answer;
    Items shownAfter;
    Items restored;    // the items whose picture now is the snapshot's, in their order of use
    const char* line;  // the line logged, {} standing for the display; empty when none is
};

class PrepareImagesForDisplayTest : public DisplaySnapshotTest, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareImagesForDisplayTest, RestoresTheDisplaysPicturesOrClearsThoseOfAnotherDisplay) {
    const PrepareCase& given = GetParam();
    const DisplayID other = builtIn + 100;
    const std::vector<MenuBarItemTag> hidden = tags("hidden", 3);
    // Lies outside the section asked for, so its picture must survive every case, including those
    // that clear the hidden section.
    const MenuBarItemTag visible = tagOf("visible");
    setSections(itemsOf({visible}), itemsOf(hidden));
    const CapturedImage fromSnapshot = picture(1);
    if (given.inSnapshot) {
        // The reference is to the map stored in the cache, so the additions below go straight into
        // the snapshot. It starts with an item outside the hidden section: an empty `Items{}` thus
        // means a snapshot that exists but has nothing to restore, and this extra picture must not
        // turn up in `images`.
        ImageMap& snapshot = cache.imagesByDisplay[builtIn] = picturesOf({tagOf("elsewhere")}, fromSnapshot);
        for (const int index : *given.inSnapshot) {
            const MenuBarItemTag stored = given.snapshotUnderEarlierWindows
                                              ? tagOf("hidden" + std::to_string(index), 3)
                                              : hidden[index];
            snapshot.emplace(stored, fromSnapshot);
        }
    }
    show({visible});
    for (const int index : given.shownBefore) show({hidden[index]});
    cache.lastCaptureDisplayID.set(given.lastCaptureIsThisDisplay ? builtIn : other);
    cacheLines.sinceLastLook();

    EXPECT_EQ(cache.prepareImagesForDisplay(builtIn, MenuBarSectionName::hidden), given.answer);

    std::vector<MenuBarItemTag> expectedShown{visible};
    for (const int index : given.shownAfter) expectedShown.push_back(hidden[index]);
    EXPECT_THAT(tagsOf(cache.images.get()), UnorderedElementsAreArray(expectedShown));
    std::vector<MenuBarItemTag> expectedOrderTail;
    // For TwoOfThree, items 0 and 2 are restored and must end the order of use as 0, 2. Item 1 was
    // shown before but is not in the snapshot, so its picture is gone.
    for (const int index : given.restored) {
        EXPECT_EQ(cache.images.get().at(hidden[index]), fromSnapshot) << "item " << index;
        expectedOrderTail.push_back(hidden[index]);
    }
    const std::vector<MenuBarItemTag> used = order();
    ASSERT_GE(used.size(), expectedOrderTail.size());
    EXPECT_EQ(std::vector(used.end() - static_cast<std::ptrdiff_t>(expectedOrderTail.size()), used.end()),
              expectedOrderTail)
        << "restored pictures are the most recently used";
    // A picture that was cleared must leave the order of use as well, or the order would hold tags
    // without a picture.
    EXPECT_EQ(used.size(), cache.images.get().size());
    // One restored picture is enough to make this display the current one, even if a capture is
    // still needed, as in TwoOfThree. Merely clearing the section leaves the other display
    // recorded.
    const bool movedHere = !given.restored.empty() || given.lastCaptureIsThisDisplay;
    EXPECT_EQ(cache.lastCaptureDisplayID.get(), movedHere ? builtIn : other);
    const std::vector<std::string> lines = cacheLines.sinceLastLook();
    if (*given.line) {
        // The format string comes from the test case and is not a constant, so `fmt::runtime` is
        // needed to skip the check at compile time.
        EXPECT_THAT(lines, ElementsAre("NOTICE " + fmt::format(fmt::runtime(given.line), builtIn)));
    } else {
        EXPECT_THAT(lines, IsEmpty());
    }
}

// In the last two cases this display is already current and has no snapshot, so nothing is
// restored, cleared or logged. With item 1 shown the answer is false although items 0 and 2 lack a
// picture; with none shown it is true.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareImagesForDisplayTest,
    ::testing::Values(
        PrepareCase{"AllInTheSnapshot", Items{0, 1, 2}, false, false, {0, 1, 2}, false, {0, 1, 2}, {0, 1, 2},
                    "prepareImagesForDisplay: restored 3/3 icons for display {}"},
        PrepareCase{"UnderEarlierWindows", Items{0, 1, 2}, true, false, {}, false, {0, 1, 2}, {0, 1, 2},
                    "prepareImagesForDisplay: restored 3/3 icons for display {}"},
        PrepareCase{"TwoOfThree", Items{0, 2}, false, false, {0, 1, 2}, true, {0, 2}, {0, 2},
                    "prepareImagesForDisplay: restored 2/3 icons for display {}"},
        PrepareCase{"NoneWhileAnotherDisplayIsCurrent", Items{}, false, false, {0, 1}, true, {}, {},
                    "prepareImagesForDisplay: no warm cache for display {}; clearing section hidden section to "
                    "avoid wrong tint"},
        PrepareCase{"NoSnapshotWhileAnotherDisplayIsCurrent", std::nullopt, false, false, {2}, true, {}, {},
                    "prepareImagesForDisplay: no warm cache for display {}; clearing section hidden section to "
                    "avoid wrong tint"},
        PrepareCase{"NoSnapshotWhileThisDisplayIsCurrentAndAPictureIsShown", std::nullopt, false, true, {1}, false,
                    {1}, {}, ""},
        PrepareCase{"NoSnapshotWhileThisDisplayIsCurrentAndNoPictureIsShown", std::nullopt, false, true, {}, true,
                    {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySnapshotTest, AnEmptySectionNeedsNoCaptureAndCountsAsCached) {
    setSections(itemsOf(tags("visible", 1)));
    // With another display current and no snapshot, a section with items would be cleared with a
    // notice. The empty one must cause neither.
    cache.lastCaptureDisplayID.set(builtIn + 100);

    EXPECT_FALSE(cache.prepareImagesForDisplay(builtIn, MenuBarSectionName::alwaysHidden));
    EXPECT_TRUE(cache.hasCachedImage(MenuBarSectionName::alwaysHidden));
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty());
}

// Storing any display's snapshot removes those of displays no longer connected: the count stays at
// 2 after the external display is detached and falls to 1 once the built-in display's snapshot is
// stored again.
TEST_F(DisplaySnapshotTest, ADisconnectedDisplaysSnapshotGoesWithTheNextStoredSnapshot) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    settle();
    const std::vector<MenuBarItemTag> shown = tags("item", 2);
    show(shown);
    cache.updateDisplaySnapshot(external, shown);
    cache.updateDisplaySnapshot(builtIn, shown);
    EXPECT_EQ(cache.imagesByDisplay.size(), 2u) << "a connected display keeps its snapshot";

    world.detachDisplay(external);
    settle();
    EXPECT_EQ(cache.imagesByDisplay.size(), 2u) << "nothing goes before a snapshot is stored";
    cache.updateDisplaySnapshot(builtIn, shown);

    EXPECT_EQ(cache.imagesByDisplay.size(), 1u);
    EXPECT_TRUE(cache.imagesByDisplay.contains(builtIn));
}

TEST_F(DisplaySnapshotTest, StoringASnapshotBoundsIt) {
    // The number must stay above `kSnapshotBound`, or nothing would be cut and the test would
    // prove nothing.
    const std::vector<MenuBarItemTag> shown = tags("item", 260);
    show(shown);

    cache.updateDisplaySnapshot(builtIn, shown);

    ASSERT_TRUE(cache.imagesByDisplay.contains(builtIn));
    EXPECT_EQ(cache.imagesByDisplay.at(builtIn).size(), MenuBarItemImageCache::kSnapshotBound);
}

struct TrimCase {
    const char* name;
    std::vector<int> sizes;  // the snapshots' sizes, of displays 1, 2, …
    // Index 0 means display 1, as displays are numbered from 1 here. Without a value the test sets
    // no current display.
    std::optional<int> current;  // the index of the current display
    std::size_t snapshotsLeft;
    std::size_t picturesLeft;
    // May be set only together with `current`, which the test then dereferences.
    std::optional<std::size_t> currentLeft;
};

class TrimDisplaySnapshotsTest : public DisplaySnapshotTest, public ::testing::WithParamInterface<TrimCase> {};

// With sizes 450 and 100 and the first display current, the other snapshot goes and the remaining
// 450 pictures are cut to 200. With three of 250, dropping one leaves 500, which is within bounds,
// so the current display keeps its 250.
TEST_P(TrimDisplaySnapshotsTest, DropsOtherDisplaysFirstThenCutsTheCurrentOne) {
    const TrimCase& given = GetParam();
    for (std::size_t index = 0; index < given.sizes.size(); ++index) {
        cache.imagesByDisplay[static_cast<DisplayID>(index + 1)] =
            picturesOf(tags("display" + std::to_string(index) + "-", given.sizes[index]));
    }
    if (given.current) cache.lastCaptureDisplayID.set(static_cast<DisplayID>(*given.current + 1));

    cache.trimDisplaySnapshots();

    EXPECT_EQ(cache.imagesByDisplay.size(), given.snapshotsLeft);
    EXPECT_EQ(snapshotPictures(), given.picturesLeft);
    // Without a current display any snapshot may be dropped, so that case checks the totals and
    // not which ones are left.
    if (given.currentLeft) {
        const auto current = static_cast<DisplayID>(*given.current + 1);
        ASSERT_TRUE(cache.imagesByDisplay.contains(current));
        EXPECT_EQ(cache.imagesByDisplay.at(current).size(), *given.currentLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimDisplaySnapshotsTest,
    ::testing::Values(TrimCase{"WithinTheBound", {200, 150, 10}, 0, 3, 360, 200},
                      TrimCase{"OneOtherOfThreeGoes", {250, 250, 250}, 0, 2, 500, 250},
                      TrimCase{"TheCurrentAloneIsCut", {260}, 0, 1, 200, 200},
                      TrimCase{"WithoutACurrentDisplayAnyMayGo", {250, 250, 250}, std::nullopt, 2, 500, {}},
                      TrimCase{"OthersGoThenTheCurrentIsCut", {450, 100}, 0, 1, 200, 200}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vell
