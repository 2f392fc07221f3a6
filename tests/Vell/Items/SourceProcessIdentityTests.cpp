/*
 * Checks how a running process is identified and how a window is reduced to a comparable
 * fingerprint. An identity joins a generation, which is process identifier plus launch date, with
 * names that may be absent. The tests start, quit and relaunch simulated applications and read the
 * identity afterwards, directly or through a cache that counts its lookups. The fingerprint tests
 * build their windows by hand and need no process.
 */
#include "tests/Vell/Items/SourcePIDSeedFixture.h"

#include <cmath>
#include <limits>

namespace vell::test {
namespace {

using std::chrono::seconds;

using ProcessIdentityTest = SourcePIDSeedTest;

TEST_F(ProcessIdentityTest, IdentityOfARunningApplicationCarriesItsRunAndNames) {
    const auto identity = SourceProcessIdentity::forPID(workspace, weather);

    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->generation, generationOf(weather));
    EXPECT_EQ(identity->bundleIdentifier, "com.example.weather");
    EXPECT_EQ(identity->processName, "Weather");
}

TEST_F(ProcessIdentityTest, MissingNamesAreAbsent) {
    // Empty texts come back as absent names, but the identity itself exists because the process is
    // running.
    const sim::Pid nameless = launchApplication("", "");

    const auto identity = SourceProcessIdentity::forPID(workspace, nameless);

    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->bundleIdentifier, std::nullopt);
    EXPECT_EQ(identity->processName, std::nullopt);
}

TEST_F(ProcessIdentityTest, NoIdentityOnceTheApplicationQuit) {
    world.quit(weather);

    EXPECT_EQ(SourceProcessIdentity::forPID(workspace, weather), std::nullopt);
}

TEST_F(ProcessIdentityTest, RelaunchUnderTheSameIdentifierIsANewGeneration) {
    const ProcessGeneration before = generationOf(weather);

    relaunch(weather);

    // The identifier is reused, so the launch date alone separates the two generations. Unequal
    // values may share a hash in general; these two must not.
    EXPECT_EQ(generationOf(weather).pid, before.pid);
    EXPECT_NE(generationOf(weather), before);
    EXPECT_NE(generationOf(weather).hash(), before.hash());
}

TEST_F(ProcessIdentityTest, CurrentControlCenterIsTheLatestLaunched) {
    // Virtual time moves when it is advanced. Without this step the launch dates would be equal
    // and the higher process identifier would win.
    time.advance(seconds(1));
    const sim::Pid lowerButLater = launchApplication("com.apple.controlcenter", "Control Center", "", 100);

    EXPECT_EQ(ProcessGeneration::currentControlCenter(workspace), generationOf(lowerButLater));
}

TEST_F(ProcessIdentityTest, CurrentControlCenterPrefersTheHigherIdentifierAmongEqualDates) {
    // The highest identifier is neither the first nor the last one launched, so the order of
    // launching cannot explain the result.
    const sim::Pid higher = launchApplication("com.apple.controlcenter", "Control Center", "", controlCenter + 10);
    launchApplication("com.apple.controlcenter", "Control Center", "", 100);

    EXPECT_EQ(ProcessGeneration::currentControlCenter(workspace), generationOf(higher));
}

TEST_F(ProcessIdentityTest, NoCurrentControlCenterWhenItIsNotRunning) {
    world.quit(controlCenter);

    EXPECT_EQ(ProcessGeneration::currentControlCenter(workspace), std::nullopt);
}

TEST_F(ProcessIdentityTest, CacheLooksEachProcessUpOnceAndRemembersAbsentOnes) {
    CountingIdentityProvider counting{workspace};
    SourceProcessIdentityCache cache(counting.provider());
    const ProcessID gone = 4242;

    // Four questions cause two lookups. The second pass shows that a missing process is remembered
    // as missing.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(cache.identity(weather));
        EXPECT_FALSE(cache.identity(gone));
    }

    EXPECT_EQ(counting.lookups, (std::map<ProcessID, int>{{weather, 1}, {gone, 1}}));
}

struct GeometryCase {
    const char* name;
    Rect bounds;
    std::optional<std::int64_t> minYUnits, widthUnits, heightUnits;  // all absent: no fingerprint
};

void PrintTo(const GeometryCase& row, std::ostream* out) { *out << row.name; }

class FingerprintGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(FingerprintGeometryTest, CountsEighthsOfAPointRoundedHalfAwayFromZero) {
    const GeometryCase& geometry = GetParam();
    const WindowInfo window{.windowID = 1, .bounds = geometry.bounds, .layer = 25, .title = "Item-0",
                            .ownerName = "Control Center"};

    const auto fingerprint = SourcePIDWindowFingerprint::forWindow(window);

    if (!geometry.heightUnits) {
        EXPECT_EQ(fingerprint, std::nullopt);
        return;
    }
    ASSERT_TRUE(fingerprint);
    EXPECT_EQ(*fingerprint, (SourcePIDWindowFingerprint{"Item-0", "Control Center", 25, *geometry.minYUnits,
                                                         *geometry.widthUnits, *geometry.heightUnits}));
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A length times 8 is rounded with halves away from zero: 0.0625 is half an eighth and gives 1,
// -0.0625 gives -1. The result must fit a signed 64-bit integer. A top edge of -2^60 becomes
// -2^63, the lowest such integer, and is kept. A width of 2^60 becomes 2^63, one above the
// highest, and gives no fingerprint.
INSTANTIATE_TEST_SUITE_P(
    Geometry, FingerprintGeometryTest,
    testing::Values(GeometryCase{"whole", makeRect(5, 0, 30, 22), 0, 240, 176},
                    GeometryCase{"positiveHalf", makeRect(0, 0.0625, 22.5, 22), 1, 180, 176},
                    GeometryCase{"negativeHalf", makeRect(0, -0.0625, 30, 22), -1, 240, 176},
                    GeometryCase{"belowHalf", makeRect(0, 0, 30, 22.05), 0, 240, 176},
                    GeometryCase{"aboveHalf", makeRect(0, 0, 30, 22.07), 0, 240, 177},
                    GeometryCase{"notANumber", makeRect(0, 0, 30, kNaN), {}, {}, {}},
                    GeometryCase{"infinite", makeRect(0, -kInfinity, 30, 22), {}, {}, {}},
                    GeometryCase{"eighthsAtLowestInteger", makeRect(0, -0x1p60, 30, 22),
                                 std::numeric_limits<std::int64_t>::min(), 240, 176},
                    GeometryCase{"eighthsOverflow", makeRect(0, 0, 0x1p60, 22), {}, {}, {}},
                    GeometryCase{"eighthsOverflowNegative", makeRect(0, -0x1p61, 30, 22), {}, {}, {}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vell::test
