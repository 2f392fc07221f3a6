/*
 * Covers how blinking menu bar items are found, from the hash of a picture to the published set of
 * tags. A captured image is reduced to a fingerprint, the detector keeps timed fingerprints for
 * each tag within a window of six seconds, and updateAttention records the refreshed pictures of
 * watched items and publishes the tags that blink. The first tests drive the detector, the hasher
 * and the fingerprint alone with explicit inputs. The fixture tests then go through the cache, one
 * refresh per second, and share its samples, settings and notification count across steps, so the
 * order of calls matters there.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Vell/Foundation/Defaults.h"
#include "Vell/ImageCache/KeyedHasher.h"
#include "Vell/ImageCache/MenuBarItemAttentionDetector.h"

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// A timeline of samples of one tag: fingerprints by letter, each at its time in seconds.
struct Timeline {
    // Letter i belongs to times[i], so both must have the same length; recorded() indexes the two
    // together.
    std::string fingerprints;
    std::vector<double> times;
};

// A timeline whose samples come one second apart from time 0.
Timeline everySecond(std::string fingerprints) {
    // The length is read here because the return line moves the string away.
    std::vector<double> times(fingerprints.size());
    std::iota(times.begin(), times.end(), 0.0);
    return {std::move(fingerprints), std::move(times)};
}

const MenuBarItemTag kTag{MenuBarItemTag::Namespace::string("com.example.blinker"), "Item", 7, 0};

// Feeds the samples in the order of the timeline, with each letter's character code serving as its
// fingerprint. Only equality between fingerprints matters to these cases.
MenuBarItemAttentionDetector recorded(const Timeline& timeline) {
    MenuBarItemAttentionDetector detector;
    for (std::size_t index = 0; index < timeline.fingerprints.size(); ++index) {
        detector.record(timeline.fingerprints[index], kTag, timeline.times[index]);
    }
    return detector;
}

TEST(AttentionDetectorTest, BlinkingIsManyChangesBackToFewEarlierPictures) {
    struct Case {
        const char* name;
        Timeline timeline;
        double now;
        bool seeking;
    };
    // The cases fit one rule over the samples of the last six seconds: at least three changes, at
    // least two of them back to an earlier picture, and at most three different pictures. ABAB has
    // three changes and two returns, so it blinks; ABAC has three changes but one return; ABCDAB
    // has two returns but four pictures. When ABAB loses its first sample at 6.0001, BAB is left
    // with two changes and no longer counts.
    const std::vector<Case> cases = {
        {"no samples", everySecond(""), 0, false},
        {"one sample", everySecond("A"), 0, false},
        {"two alternating pictures, three changes", everySecond("ABAB"), 3, true},
        {"two changes only", everySecond("ABA"), 2, false},
        {"one change", everySecond("AAAB"), 3, false},
        {"a picture held between changes", everySecond("AABBAAB"), 6, true},
        {"one revisit only", everySecond("ABAC"), 3, false},
        {"three pictures, two revisits", everySecond("ABCAB"), 4, true},
        {"four pictures", everySecond("ABCDAB"), 5, false},
        {"new pictures every time, like a clock", everySecond("ABCD"), 3, false},
        {"the first sample exactly a window old", {"ABAB", {0, 1, 2, 3}}, 6.0, true},
        {"the first sample just past the window", {"ABAB", {0, 1, 2, 3}}, 6.0001, false},
        {"recorded when the first is exactly a window old", {"ABAB", {0, 1, 2, 6.0}}, 6.0, true},
        {"recorded when the first is just past the window", {"ABAB", {0, 1, 2, 6.0001}}, 6.0001, false},
        {"a whole run out of the window", everySecond("ABAB"), 9.5, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // `now` is separate from the time of the last sample, because the window must also hold
        // when time passes without a new recording.
        EXPECT_EQ(recorded(testCase.timeline).isSeekingAttention(kTag, testCase.now), testCase.seeking);
    }
}

TEST(AttentionDetectorTest, RecordingDropsTheSamplesOlderThanTheWindow) {
    struct Case {
        double secondSampleAt;
        std::vector<MenuBarItemAttentionDetector::Sample> kept;
    };
    // A sample that is exactly 6 seconds old is kept and one of 6.0001 seconds is dropped, so the
    // window includes its far edge. Each expected sample is a fingerprint followed by its time.
    for (const Case& testCase : {Case{6.0, {{1, 0}, {2, 6.0}}}, Case{6.0001, {{2, 6.0001}}}}) {
        SCOPED_TRACE(testCase.secondSampleAt);
        MenuBarItemAttentionDetector detector;
        detector.record(1, kTag, 0);
        detector.record(2, kTag, testCase.secondSampleAt);
        EXPECT_EQ(detector.samples.at(kTag), testCase.kept);
    }
}

TEST(KeyedHasherTest, IsSipHash24FedInAnyPieces) {
    const KeyedHasher::Key key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    struct Case {
        std::size_t length;
        std::uint64_t hash;
    };
    // The lengths cover an empty message, a partial word, one full word of 8 bytes, and a full
    // word followed by 7 bytes. The message bytes count up from 0.
    for (const Case& testCase : {Case{0, 0x726fdb47dd0e0e31ULL}, Case{1, 0x74f839c593dc67fdULL},
                                 Case{8, 0x93f5f5799a932462ULL}, Case{15, 0xa129ca6149be45e5ULL}}) {
        SCOPED_TRACE(testCase.length);
        std::vector<std::uint8_t> message(testCase.length);
        std::iota(message.begin(), message.end(), std::uint8_t{0});
        KeyedHasher whole(key);
        whole.combine(message);
        EXPECT_EQ(whole.finalize(), testCase.hash);

        KeyedHasher pieces(key);
        // Feeding single bytes forces the hasher to carry an unfinished word from one call to the
        // next; the result must not depend on where the pieces are cut.
        for (const std::uint8_t byte : message) pieces.combine(std::span(&byte, 1));
        EXPECT_EQ(pieces.finalize(), testCase.hash);
    }
    KeyedHasher integer(key);
    // In little-endian order this integer is the bytes 0 to 7, the same as the message of length 8
    // above, hence the same hash.
    integer.combine(std::uint64_t{0x0706050403020100ULL});
    EXPECT_EQ(integer.finalize(), 0x93f5f5799a932462ULL) << "an integer is its 8 little-endian bytes";
}

test::Rgba shade(std::uint8_t red) { return {red, 10, 10, 255}; }

TEST(AttentionFingerprintTest, EqualForEqualSizeScaleAndBytesOnly) {
    const auto fingerprint = &MenuBarItemImageCache::fingerprint;
    const CapturedImage base{test::solidImage(4, 2, shade(200)), 2};
    // Eight pixels fill the 4 by 2 image. One of them differs by a single step of red, the
    // smallest change the fingerprint has to notice.
    std::vector<test::Rgba> onePixelOff(8, shade(200));
    onePixelOff[5] = shade(201);
    struct Case {
        const char* name;
        CapturedImage other;
        bool equal;
    };
    // The 2 by 4 image holds the same eight equal pixels as the 4 by 2 one, so only hashing the
    // dimensions can tell them apart.
    const std::vector<Case> cases = {
        {"the same bytes in another image", {test::solidImage(4, 2, shade(200)), 2}, true},
        {"one pixel differs", {test::makeImage(4, 2, onePixelOff), 2}, false},
        {"the same bytes in another shape", {test::solidImage(2, 4, shade(200)), 2}, false},
        {"another scale", {test::solidImage(4, 2, shade(200)), 1}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(fingerprint(testCase.other) == fingerprint(base), testCase.equal);
    }
    const ImageRef image = test::solidImage(4, 2, shade(200));
    // The two zeros compare equal but have different bits, so hashing the raw scale would separate
    // them. The next check makes sure that the sign of other values still counts.
    EXPECT_EQ(fingerprint({image, -0.0}), fingerprint({image, 0.0})) << "negative zero is positive zero";
    EXPECT_NE(fingerprint({image, -1.0}), fingerprint({image, 1.0}));
}

class AttentionDetectionTest : public test::ImageCacheTest {
protected:
    // The body runs after the members declared below are initialised, so the tags and pictures are
    // ready. `unpictured` is left out on purpose.
    AttentionDetectionTest() { cache.images.set({{blinker, pictureA}, {steady, pictureA}, {secondCopy, pictureA}}); }

    void surface(bool on) { defaults.set(Defaults::rawValue(Defaults::Key::surfaceItemsSeekingAttention), on); }
    // One refresh a second later than the last, picturing the tags.
    void refresh(const MenuBarItemImageCache::ImageMap& refreshed) {
        // Spacing refreshes a second apart gives each sample its own time and lets old ones leave
        // the six-second window after a few refreshes.
        time.advance(1s);
        cache.updateAttention(refreshed);
        settle();
    }
    // Refreshes of the blinker, one per letter: A or B.
    void blink(std::string_view pictures) {
        for (const char picture : pictures) refresh({{blinker, picture == 'A' ? pictureA : pictureB}});
    }
    // The tags come in the order of the container, so callers compare them without regard to
    // order.
    std::vector<MenuBarItemTag> sampledTags() const {
        std::vector<MenuBarItemTag> tags;
        for (const auto& [tag, samples] : cache.attentionDetector.samples) tags.push_back(tag);
        return tags;
    }

    const CapturedImage pictureA{test::solidImage(4, 2, shade(200)), 2};
    const CapturedImage pictureB{test::solidImage(4, 2, shade(20)), 2};
    const MenuBarItemTag blinker = tagOf("com.example.blinker");
    const MenuBarItemTag steady = tagOf("com.example.steady");
    const MenuBarItemTag secondCopy = tagOf("com.example.blinker", 8, 2);
    const MenuBarItemTag unpictured = tagOf("com.example.unpictured");
    int notifications = 0;
    // Declared after `notifications`, so the counter exists before the callback can run and
    // outlives the subscription.
    Subscription counting =
        cache.tagsSeekingAttention.observe([this](const MenuBarItemImageCache::TagSet&) { ++notifications; });
};

TEST_F(AttentionDetectionTest, TheSettingWatchesEveryPicturedItemElseTheTriggersNameThem) {
    struct Case {
        const char* name;
        bool surfacing;
        std::unordered_set<std::string> identifiers;
        std::vector<MenuBarItemTag> sampled;
    };
    // An identifier is the namespace and the title, with the instance index added when it is not
    // 0. `blinker` and `secondCopy` share both names, so "com.example.blinker:Item" must pick only
    // the first of them.
    const std::vector<Case> cases = {
        {"surfacing", true, {}, {blinker, steady, secondCopy}},
        {"surfacing, whatever the triggers name", true, {"com.example.steady:Item"}, {blinker, steady, secondCopy}},
        {"an item with instance index 0", false, {"com.example.blinker:Item"}, {blinker}},
        {"an item with instance index 2", false, {"com.example.blinker:Item:2"}, {secondCopy}},
        {"names of no pictured item", false, {"com.example.unpictured:Item"}, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        cache.attentionDetector.samples.clear();
        // Seeds a sample for a tag that is not watched, so that the refresh has something to drop;
        // without it the check could not show the dropping.
        cache.attentionDetector.record(1, unpictured, 0);
        surface(testCase.surfacing);
        cache.setAttentionDetectionItemIdentifiers(testCase.identifiers);
        refresh({{blinker, pictureA}, {steady, pictureA}, {secondCopy, pictureA}, {unpictured, pictureA}});
        EXPECT_THAT(sampledTags(), UnorderedElementsAreArray(testCase.sampled))
            << "the unwatched lose their samples, the unpictured are not sampled";
    }
}

TEST_F(AttentionDetectionTest, WithNothingWatchedNobodySeeksAttentionAndTheSamplesWait) {
    surface(true);
    blink("ABAB");
    ASSERT_THAT(cache.tagsSeekingAttention.get(), UnorderedElementsAre(blinker));
    // A copy taken while the blinker is seeking, to compare with after watching has stopped.
    const auto samples = cache.attentionDetector.samples;
    notifications = 0;

    surface(false);
    refresh({{blinker, pictureA}});
    EXPECT_THAT(cache.tagsSeekingAttention.get(), IsEmpty());
    EXPECT_EQ(cache.attentionDetector.samples, samples) << "nothing recorded, nothing dropped";
    // The set is already empty after the first refresh, so this second one must not notify again.
    refresh({{blinker, pictureB}});
    EXPECT_EQ(notifications, 1) << "emptied once";
}

TEST_F(AttentionDetectionTest, OnlyAChangedSetIsPublishedAndOnlyANonEmptyOneLogged) {
    surface(true);
    cacheLines.sinceLastLook();
    struct Step {
        const char* pictures;
        std::vector<MenuBarItemTag> seeking;
        int notifications;
        std::vector<std::string> lines;
    };
    // The steps build on each other. ABA gives two changes, B adds the third and publishes the
    // blinker, and A leaves the set as it is. After seven more refreshes with A, the samples still
    // in the window all show one picture, so the set is emptied with one notification and no log
    // line.
    const std::vector<Step> steps = {
        {"ABA", {}, 0, {}},
        {"B", {blinker}, 1, {"DEBUG attention: 1 item(s) seeking attention"}},
        {"A", {blinker}, 0, {}},
        {"AAAAAAA", {}, 1, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pictures);
        notifications = 0;
        blink(step.pictures);
        EXPECT_THAT(cache.tagsSeekingAttention.get(), UnorderedElementsAreArray(step.seeking));
        EXPECT_EQ(notifications, step.notifications);
        EXPECT_EQ(cacheLines.sinceLastLook(), step.lines);
    }
}

TEST_F(AttentionDetectionTest, ClearingAlwaysTellsAndABlinkerStartsOver) {
    surface(true);
    blink("ABAB");
    ASSERT_THAT(cache.tagsSeekingAttention.get(), UnorderedElementsAre(blinker));
    notifications = 0;

    cache.clearAttention(steady);
    EXPECT_EQ(notifications, 1) << "told though nothing changed";
    EXPECT_THAT(cache.tagsSeekingAttention.get(), UnorderedElementsAre(blinker));

    cache.clearAttention(blinker);
    EXPECT_EQ(notifications, 2);
    EXPECT_THAT(cache.tagsSeekingAttention.get(), IsEmpty());
    EXPECT_FALSE(cache.attentionDetector.samples.contains(blinker));

    // The samples went with the clearing, so this counts as two changes. Had the earlier ABAB been
    // kept, the blinker would be back at once; the B below brings the third new change.
    blink("ABA");
    EXPECT_THAT(cache.tagsSeekingAttention.get(), IsEmpty()) << "two new changes are not enough";
    blink("B");
    EXPECT_THAT(cache.tagsSeekingAttention.get(), UnorderedElementsAre(blinker));
}

TEST_F(AttentionDetectionTest, OnlyAChangeOfTheWatchedIdentifiersReevaluatesTheLiveRefresh) {
    // Before the cache starts a re-evaluation stops the live refresh.
    ASSERT_FALSE(cache.isStarted());
    struct Case {
        std::unordered_set<std::string> identifiers;
        bool stops;
    };
    // The cases run on one cache in this order: the first identifiers are a change, the same ones
    // again are not, and emptying them is a change once more.
    for (const Case& testCase : {Case{{"com.example.blinker:Item"}, true}, Case{{"com.example.blinker:Item"}, false},
                                 Case{{}, true}}) {
        SCOPED_TRACE(testCase.identifiers.size());
        const auto stopped = startLiveRefresh();
        cache.setAttentionDetectionItemIdentifiers(testCase.identifiers);
        settle();
        EXPECT_EQ(*stopped, testCase.stops);
        EXPECT_EQ(cache.attentionDetectionItemIdentifiers(), testCase.identifiers);
        // In the second case the live refresh is still running, so it is ended before the next
        // case starts its own. The flag is checked earlier, so this cancel cannot affect it.
        cache.liveRefreshTask.cancel();
        settle();
    }
}

}  // namespace
}  // namespace vell
