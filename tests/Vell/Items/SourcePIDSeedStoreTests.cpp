/*
 * Pins down how seeds are kept in the user defaults: the exact JSON that persistSeeds writes, what
 * loadPersistedSeeds accepts, and what makes it load nothing. The fixture supplies three fixed
 * seeds with known dates and differing optional texts. Tests either write through persistSeeds or
 * put data straight under the key to try forms the writer does not produce. The last two run
 * storage together with the recording and restoring steps, on a simulated clock.
 */
#include "tests/Vell/Items/SourcePIDSeedFixture.h"
#include "tests/Support/PlistDataOfText.h"

#include <algorithm>

namespace vell::test {
namespace {

using test::plistDataOf;

using std::chrono::milliseconds;
using std::chrono::seconds;

// Has to be the key the store itself uses. Under another one the undecodable cases would pass
// merely because nothing was stored.
constexpr const char* kSeedsKey = "MenuBarItemManager.sourcePIDSeeds";
// Stored dates are seconds counted from this instant, so kReferenceDate plus 2000 seconds is
// written as 2000.0.
const WallInstant kReferenceDate = WallInstant(seconds(978'307'200));  // 2001-01-01 00:00:00 UTC

class SourcePIDSeedStoreTest : public SourcePIDSeedTest {
protected:
    std::string storedText() const {
        const auto data = defaults.dataValue(kSeedsKey);
        // The marker keeps a missing value apart from stored data that is empty.
        return data ? std::string(data->begin(), data->end()) : std::string("<absent>");
    }

    UserDefaults& defaults = Defaults::store();

    // Every field set, and one with every optional text absent.
    const SourcePIDSeed helperSeed{7,
                                   {500, kReferenceDate + milliseconds(1'000'500)},
                                   {"Item-0", std::nullopt, 25, -1, 240, 176},
                                   {612, kReferenceDate + seconds(2000)},
                                   std::nullopt,
                                   "Helper",
                                   kReferenceDate + milliseconds(788'918'400'250)};
    const SourcePIDSeed weatherSeed{3,
                                    {500, kReferenceDate + milliseconds(1'000'500)},
                                    {"Item-1", "Control Center", 25, 0, 240, 176},
                                    {613, kReferenceDate + seconds(3000)},
                                    "com.example.weather",
                                    "Weather",
                                    kReferenceDate + seconds(788'918'400)};
    // Title, owner name, bundle identifier and process name are all absent, which leaves only the
    // required fields in the stored record.
    const SourcePIDSeed namelessSeed{9,
                                     {500, kReferenceDate + milliseconds(1'000'500)},
                                     {std::nullopt, std::nullopt, 25, 0, 240, 176},
                                     {614, kReferenceDate + seconds(4000)},
                                     std::nullopt,
                                     std::nullopt,
                                     kReferenceDate + seconds(788'918'400)};
};

TEST_F(SourcePIDSeedStoreTest, StoredFormIsCompactJSONWithDatesSince2001) {
    SourcePIDSeed::persistSeeds(std::vector{weatherSeed, helperSeed, namelessSeed});

    // Comparing the whole text fixes key order and spacing too. An offset of 1'000'500
    // milliseconds appears as 1000.5, a whole number of seconds keeps its .0, and an absent text
    // leaves its key out instead of writing null.
    EXPECT_EQ(storedText(),
              R"([{"windowID":3,"windowOwnerGeneration":{"pid":500,"launchDate":1000.5},)"
              R"("windowFingerprint":{"title":"Item-1","ownerName":"Control Center","layer":25,"minYUnits":0,)"
              R"("widthUnits":240,"heightUnits":176},"sourceGeneration":{"pid":613,"launchDate":3000.0},)"
              R"("bundleIdentifier":"com.example.weather","processName":"Weather","capturedAt":788918400.0},)"
              R"({"windowID":7,"windowOwnerGeneration":{"pid":500,"launchDate":1000.5},)"
              R"("windowFingerprint":{"title":"Item-0","layer":25,"minYUnits":-1,"widthUnits":240,"heightUnits":176},)"
              R"("sourceGeneration":{"pid":612,"launchDate":2000.0},"processName":"Helper",)"
              R"("capturedAt":788918400.25},)"
              R"({"windowID":9,"windowOwnerGeneration":{"pid":500,"launchDate":1000.5},)"
              R"("windowFingerprint":{"layer":25,"minYUnits":0,"widthUnits":240,"heightUnits":176},)"
              R"("sourceGeneration":{"pid":614,"launchDate":4000.0},"capturedAt":788918400.0}])");
}

TEST_F(SourcePIDSeedStoreTest, StoredSeedsLoadBackByWindow) {
    SourcePIDSeed::persistSeeds(std::vector{weatherSeed, helperSeed, namelessSeed});

    // The fractions used, .5 and .25, are exact in binary, so the dates can be compared for
    // equality after the round trip.
    EXPECT_EQ(SourcePIDSeed::loadPersistedSeeds(),
              (SourcePIDSeedsByWindow{{3, weatherSeed}, {7, helperSeed}, {9, namelessSeed}}));
}

TEST_F(SourcePIDSeedStoreTest, ReadingTakesAnyKeyOrderMissingOrNullTextsAndIntegerDates) {
    // Written past persistSeeds, since that would give its own key order and leave out nulls.
    // Title and process name are null here while owner name and bundle identifier are missing;
    // both forms have to load as nullopt.
    defaults.set(kSeedsKey, plistDataOf(R"([{"capturedAt":788918400,"processName":null,)"
                                  R"("sourceGeneration":{"launchDate":4000,"pid":614},)"
                                  R"("windowFingerprint":{"heightUnits":176,"widthUnits":240,"minYUnits":0,)"
                                  R"("layer":25,"title":null},)"
                                  R"("windowOwnerGeneration":{"launchDate":1000.5,"pid":500},"windowID":9}])"));

    EXPECT_EQ(SourcePIDSeed::loadPersistedSeeds(), (SourcePIDSeedsByWindow{{9, namelessSeed}}));
}

TEST_F(SourcePIDSeedStoreTest, LaterEntryOfOneWindowWins) {
    SourcePIDSeed later = helperSeed;
    later.processName = "Later";
    // Window 7 comes twice with window 3 in between, so the entries of one window need not be
    // neighbours for the later to win.
    SourcePIDSeed::persistSeeds(std::vector{helperSeed, weatherSeed, later});

    EXPECT_EQ(SourcePIDSeed::loadPersistedSeeds(), (SourcePIDSeedsByWindow{{3, weatherSeed}, {7, later}}));
}

TEST_F(SourcePIDSeedStoreTest, NothingStoredLoadsNoSeeds) { EXPECT_TRUE(SourcePIDSeed::loadPersistedSeeds().empty()); }

TEST_F(SourcePIDSeedStoreTest, TextThatIsNotUTF8IsNotWrittenAndKeepsTheStoredSeeds) {
    SourcePIDSeed::persistSeeds(std::vector{weatherSeed});
    const std::string before = storedText();
    SourcePIDSeed broken = helperSeed;
    // The byte 0xff occurs in no valid UTF-8 text, so this title cannot be written as JSON.
    broken.windowFingerprint.title = "Item\xff";

    SourcePIDSeed::persistSeeds(std::vector{weatherSeed, broken});

    EXPECT_EQ(storedText(), before);
}

struct UndecodableCase {
    const char* name;
    // A whole defaults value rather than bytes, because one row stores a string where data is
    // expected.
    PlistValue stored;
};

void PrintTo(const UndecodableCase& row, std::ostream* out) { *out << row.name; }

class UndecodableSeedsTest : public SourcePIDSeedStoreTest, public testing::WithParamInterface<UndecodableCase> {};

TEST_P(UndecodableSeedsTest, LoadNoSeeds) {
    // Bypasses the writer, which could not produce these values.
    defaults.set(kSeedsKey, GetParam().stored);

    EXPECT_TRUE(SourcePIDSeed::loadPersistedSeeds().empty());
}

// A valid record with one part replaced.
PlistValue withReplaced(std::string_view part, std::string_view replacement) {
    // Valid as it stands, with the same content as namelessSeed, so a row fails to load only
    // because of the part it replaces.
    std::string record = R"([{"windowID":9,"windowOwnerGeneration":{"pid":500,"launchDate":1000.5},)"
                         R"("windowFingerprint":{"layer":25,"minYUnits":0,"widthUnits":240,"heightUnits":176},)"
                         R"("sourceGeneration":{"pid":614,"launchDate":4000},"capturedAt":788918400}])";
    const auto at = record.find(part);
    // Only the first occurrence is replaced. A part that is not found leaves the record valid; it
    // would then load a seed and fail the test, so a misspelt part does not go unnoticed.
    if (at != std::string::npos) record.replace(at, part.size(), replacement);
    return plistDataOf(record);
}

// Each value must make the whole load come back empty. The row "text" holds a valid JSON array,
// but as a string and not as data. 4294967296 is 2 to the 32nd, which would turn into 0 if cut to
// 32 bits. 1e300 is a proper JSON number but no usable date. Removing the capture date takes its
// comma along, so the text stays valid JSON and only the field is missing.
INSTANTIATE_TEST_SUITE_P(
    Stored, UndecodableSeedsTest,
    testing::Values(UndecodableCase{"text", std::string("[]")},
                    UndecodableCase{"notJSON", plistDataOf("[{")},
                    UndecodableCase{"notAnArray", plistDataOf(R"({"windowID":9})")},
                    UndecodableCase{"elementNotARecord", plistDataOf("[1]")},
                    UndecodableCase{"missingCaptureDate", withReplaced(R"(,"capturedAt":788918400)", "")},
                    UndecodableCase{"missingFingerprintField", withReplaced(R"("layer":25,)", "")},
                    UndecodableCase{"negativeWindow", withReplaced(R"("windowID":9)", R"("windowID":-9)")},
                    UndecodableCase{"fractionalWindow", withReplaced(R"("windowID":9)", R"("windowID":9.5)")},
                    UndecodableCase{"pidOutOfRange", withReplaced(R"("pid":614)", R"("pid":4294967296)")},
                    UndecodableCase{"dateAsText", withReplaced("788918400", R"("788918400")")},
                    UndecodableCase{"dateOutOfRange", withReplaced("788918400", "1e300")},
                    UndecodableCase{"titleAsNumber", withReplaced(R"("layer":25)", R"("title":1,"layer":25)")}),
    [](const testing::TestParamInfo<UndecodableCase>& info) { return std::string(info.param.name); });

// A recording pass, as the item cache runs one: stabilise against what is stored, and store when that changed.
TEST_F(SourcePIDSeedStoreTest, UnchangedSeedsConfirmedWithinAMinuteNeedNoNewWrite) {
    const std::vector<WindowInfo> windows{controlCenterWindow(102), controlCenterWindow(101)};
    // Reads the clock and the stored seeds anew on each call, so the same lambda serves as the
    // pass at each point in time. It does not store anything itself.
    const auto recordingPass = [&] {
        std::vector<SourcePIDSeed> fresh{confirmedSeed(windows[0], weather), confirmedSeed(windows[1], weather)};
        return SourcePIDSeed::stabilizedSeeds(SourcePIDSeed::combinedSeeds(fresh, {}),
                                              SourcePIDSeed::loadPersistedSeeds(), now(),
                                              SourcePIDSeed::kRefreshInterval);
    };
    // A fraction such as .234 has no exact binary form, so a date altered by the trip through JSON
    // would show in the comparison below.
    time.advance(milliseconds(1234));  // capture dates off the whole second
    const auto first = recordingPass();
    SourcePIDSeed::persistSeeds(first);

    time.advance(seconds(30));
    // The fresh seeds carry a capture date 30 seconds later, but the stored ones come back with
    // their old date. A caller that compares the two sees no change and need not write.
    EXPECT_EQ(recordingPass(), first);

    // Nothing was stored at 30 seconds, so age still counts from the first pass. 30 plus 30 gives
    // exactly 60 seconds, which is already enough for the new capture date to be taken.
    time.advance(seconds(30));
    const auto afterAMinute = recordingPass();
    ASSERT_EQ(afterAMinute.size(), 2u);
    EXPECT_EQ(afterAMinute.front().capturedAt, now());
}

TEST_F(SourcePIDSeedStoreTest, SeedsLoadedAfterARelaunchStillApply) {
    const WindowInfo window = controlCenterWindow();
    SourcePIDSeed::persistSeeds(std::vector{confirmedSeed(window, weather)});
    // 200 seconds is past the point where a recording pass would refresh the seed, but still
    // within the age at which restoring accepts it.
    time.advance(seconds(200));

    const auto loaded = SourcePIDSeed::loadPersistedSeeds();
    // One slot per window, in the same order, and empty at first: restoring fills in the slots
    // that have no source yet.
    std::vector<std::optional<ProcessID>> sourcePIDs(1);
    // Control Center and weather have kept running, so both generations in the seed still match;
    // only the seed itself went through storage.
    SourcePIDSeed::restoreSourcePIDs(loaded, sourcePIDs, std::span(&window, 1), generationOf(controlCenter), now(),
                                     runningIdentities(workspace), SourcePIDSeed::kMaximumAge);

    EXPECT_EQ(sourcePIDs.front(), weather);
}

}  // namespace
}  // namespace vell::test
