/*
 * Checks when a remembered source process of a Control Center window may be used again, and how
 * sets of such seeds are combined. The first tests compare a seed with a process identity
 * directly. The next take a confirmed seed, change its age, its window or the running processes,
 * and restore it into an unresolved entry. Others restore a whole list or resolve one window
 * through a shared cache, counting the lookups. The last group builds seeds from fixed values and
 * checks which survive a merge, in what order and with which date.
 */
#include "tests/Vell/Items/SourcePIDSeedFixture.h"

#include <functional>

namespace vell::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The identity match.

struct MatchCase {
    const char* name;
    std::optional<std::string> seedBundleIdentifier, seedProcessName;
    std::optional<std::string> bundleIdentifier, processName;
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatchCase. Without it a failing row is printed as raw bytes.
void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.name; }

class SeedMatchTest : public testing::TestWithParam<MatchCase> {};

TEST_P(SeedMatchTest, NamesMustAgreeForTheSameRun) {
    const MatchCase& match = GetParam();
    const ProcessGeneration generation{77, WallInstant(seconds(1'700'000'000))};
    SourcePIDSeed seed;
    seed.sourceGeneration = generation;
    seed.bundleIdentifier = match.seedBundleIdentifier;
    seed.processName = match.seedProcessName;

    EXPECT_EQ(seed.matches(SourceProcessIdentity{generation, match.bundleIdentifier, match.processName}),
              match.matches);
}

// The bundle identifier decides when the seed has one: sameBundle matches although the process
// names differ, and bundleLost fails although they agree. Process names are compared when neither
// side has a bundle identifier, so sameNameButProcessHasBundle fails. Names that are absent or
// empty on both sides do not match.
INSTANTIATE_TEST_SUITE_P(
    Names, SeedMatchTest,
    testing::Values(MatchCase{"sameBundle", "com.example.a", "A", "com.example.a", "Other", true},
                    MatchCase{"otherBundle", "com.example.a", "A", "com.example.b", "A", false},
                    MatchCase{"bundleLost", "com.example.a", "A", std::nullopt, "A", false},
                    MatchCase{"sameNameNoBundles", std::nullopt, "Helper", std::nullopt, "Helper", true},
                    MatchCase{"sameNameButProcessHasBundle", std::nullopt, "Helper", "com.example.h", "Helper", false},
                    MatchCase{"otherName", std::nullopt, "Helper", std::nullopt, "Other", false},
                    MatchCase{"processWithoutName", std::nullopt, "Helper", std::nullopt, std::nullopt, false},
                    MatchCase{"emptyNames", std::nullopt, "", std::nullopt, "", false},
                    MatchCase{"noNamesAtAll", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(SeedMatch, OtherRunOrNoProcessNeverMatches) {
    const ProcessGeneration generation{77, WallInstant(seconds(1'700'000'000))};
    SourcePIDSeed seed;
    seed.sourceGeneration = generation;
    seed.bundleIdentifier = "com.example.a";

    EXPECT_FALSE(seed.matches(std::nullopt));
    // A generation is the process identifier together with the launch date. Process 78 with the
    // same date fails, and so does process 77 launched a millisecond later, although the bundle
    // identifier agrees in both.
    EXPECT_FALSE(seed.matches(SourceProcessIdentity{{78, generation.launchDate}, "com.example.a", {}}));
    EXPECT_FALSE(seed.matches(SourceProcessIdentity{{77, generation.launchDate + milliseconds(1)}, "com.example.a", {}}));
}

// The seed check, through the restore into one unresolved window.

TEST_F(SourcePIDSeedTest, SourceRelaunchedUnderTheSameIdentifierNoLongerMatches) {
    const SourcePIDSeed seed = confirmedSeed(controlCenterWindow(), weather);
    ASSERT_TRUE(seed.matches(SourceProcessIdentity::forPID(workspace, weather)));

    // The process keeps its identifier across the relaunch, so the launch date is what tells the
    // two runs apart.
    relaunch(weather);

    EXPECT_FALSE(seed.matches(SourceProcessIdentity::forPID(workspace, weather)));
    EXPECT_EQ(restoredSourcePID(seed, controlCenterWindow()), std::nullopt);
}

struct AgeCase {
    const char* name;
    Duration age;
    bool applies;
};

void PrintTo(const AgeCase& row, std::ostream* out) { *out << row.name; }

class SeedAgeTest : public SourcePIDSeedTest, public testing::WithParamInterface<AgeCase> {};

TEST_P(SeedAgeTest, AppliesFromCaptureUpToTheMaximumAge) {
    const WindowInfo window = controlCenterWindow();
    SourcePIDSeed seed = confirmedSeed(window, weather);
    seed.capturedAt = now() - GetParam().age;

    EXPECT_EQ(restoredSourcePID(seed, window), GetParam().applies ? std::optional(weather) : std::nullopt);
}

// Both ends are valid: an age of 0 and one of exactly 300 seconds apply. At 300.5 seconds the seed
// fails, which it would not if the age were first cut down to whole seconds. A capture date in the
// future gives a negative age and fails too.
INSTANTIATE_TEST_SUITE_P(Ages, SeedAgeTest,
                         testing::Values(AgeCase{"justCaptured", Duration::zero(), true},
                                         AgeCase{"atTheMaximumAge", seconds(300), true},
                                         AgeCase{"halfASecondTooOld", milliseconds(300'500), false},
                                         AgeCase{"capturedInTheFuture", -seconds(1), false}),
                         [](const testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

struct WindowChangeCase {
    const char* name;
    std::function<void(WindowInfo&)> change;
    bool applies;
};

void PrintTo(const WindowChangeCase& row, std::ostream* out) { *out << row.name; }

class SeedWindowChangeTest : public SourcePIDSeedTest, public testing::WithParamInterface<WindowChangeCase> {};

TEST_P(SeedWindowChangeTest, AppliesOnlyToTheWindowItWasCapturedFor) {
    const SourcePIDSeed seed = confirmedSeed(controlCenterWindow(), weather);
    WindowInfo window = controlCenterWindow();
    GetParam().change(window);

    EXPECT_EQ(restoredSourcePID(seed, window), GetParam().applies ? std::optional(weather) : std::nullopt);
}

// The horizontal position is not part of the fingerprint, so a window pushed sideways keeps its
// seed. Lengths are compared in eighths of a point: a height of 22.05 is 176.4 eighths and rounds
// to 176, while 22.07 is 176.56 and rounds to 177, which no longer fits. A height that is not a
// number gives no fingerprint, and a window without one takes no seed.
INSTANTIATE_TEST_SUITE_P(
    Changes, SeedWindowChangeTest,
    testing::Values(
        WindowChangeCase{"movedSideways", [](WindowInfo& w) { w.bounds.origin.x += 40; }, true},
        WindowChangeCase{"heightWithinAnEighth", [](WindowInfo& w) { w.bounds.size.height = 22.05; }, true},
        WindowChangeCase{"heightOverHalfAnEighth", [](WindowInfo& w) { w.bounds.size.height = 22.07; }, false},
        WindowChangeCase{"movedDown", [](WindowInfo& w) { w.bounds.origin.y = 1; }, false},
        WindowChangeCase{"wider", [](WindowInfo& w) { w.bounds.size.width = 31; }, false},
        WindowChangeCase{"retitled", [](WindowInfo& w) { w.title = "Item-1"; }, false},
        WindowChangeCase{"ownerNameLost", [](WindowInfo& w) { w.ownerName.reset(); }, false},
        WindowChangeCase{"otherLayer", [](WindowInfo& w) { w.layer = 24; }, false},
        WindowChangeCase{"noFingerprint", [](WindowInfo& w) { w.bounds.size.height = std::nan(""); }, false}),
    [](const testing::TestParamInfo<WindowChangeCase>& info) { return std::string(info.param.name); });

TEST_F(SourcePIDSeedTest, ControlCenterRelaunchRetiresEverySeed) {
    const WindowInfo window = controlCenterWindow();
    const SourcePIDSeed seed = confirmedSeed(window, weather);

    // The seed holds the generation of the window's owner at capture. The relaunch gives Control
    // Center a new one, so the seed fails although weather still runs and the window looks the
    // same.
    relaunch(controlCenter);

    EXPECT_EQ(restoredSourcePID(seed, window), std::nullopt);
}

TEST_F(SourcePIDSeedTest, SeedFailsWhenItsWindowsOwnerIsNotItsControlCenter) {
    SourcePIDSeed seed = confirmedSeed(controlCenterWindow(), weather);
    WindowInfo window = controlCenterWindow();
    window.ownerPID = weather;
    EXPECT_EQ(restoredSourcePID(seed, window), std::nullopt);

    // A process posing under Control Center's generation is still not Control Center.
    seed.windowOwnerGeneration = generationOf(weather);
    std::vector<std::optional<ProcessID>> sourcePIDs(1);
    // The window's owner, the seed and the generation passed in now agree on weather, so comparing
    // them finds no difference. What stops the seed is the identity looked up for that process,
    // which is not that of Control Center.
    SourcePIDSeed::restoreSourcePIDs({{window.windowID, seed}}, sourcePIDs, std::span(&window, 1),
                                     generationOf(weather), now(), runningIdentities(workspace),
                                     SourcePIDSeed::kMaximumAge);
    EXPECT_EQ(sourcePIDs.front(), std::nullopt);
}

TEST_F(SourcePIDSeedTest, SeedFailsOnceTheSourceQuit) {
    const WindowInfo window = controlCenterWindow();
    const SourcePIDSeed seed = confirmedSeed(window, weather);

    world.quit(weather);

    EXPECT_EQ(restoredSourcePID(seed, window), std::nullopt);
}

TEST_F(SourcePIDSeedTest, SeedWithoutBundleIdentifierAppliesToTheSameNamedProcess) {
    const sim::Pid helper = launchApplication("", "Weather Helper");
    const WindowInfo window = controlCenterWindow();
    const SourcePIDSeed seed = confirmedSeed(window, helper);
    // The empty bundle identifier must have become absent, or the restore below would not exercise
    // the comparison by process name.
    ASSERT_EQ(seed.bundleIdentifier, std::nullopt);

    EXPECT_EQ(restoredSourcePID(seed, window), helper);
}

// Restoring into an enumeration.

TEST_F(SourcePIDSeedTest, RestoreFillsOnlyUnresolvedEntriesAndLooksEachProcessUpOnce) {
    const sim::Pid clock = launchApplication("com.example.clock", "Clock");
    const std::vector<WindowInfo> windows{controlCenterWindow(101), controlCenterWindow(102),
                                          controlCenterWindow(103), controlCenterWindow(104)};
    const SourcePIDSeedsByWindow seeds{{101, confirmedSeed(windows[0], weather)},
                                       {102, confirmedSeed(windows[1], weather)},
                                       {103, confirmedSeed(windows[2], clock)}};
    std::vector<std::optional<ProcessID>> sourcePIDs{std::nullopt, 555, std::nullopt, std::nullopt};
    CountingIdentityProvider counting{workspace};

    const auto applied = SourcePIDSeed::restoreSourcePIDs(seeds, sourcePIDs, windows, generationOf(controlCenter),
                                                          now(), counting.provider(), SourcePIDSeed::kMaximumAge);

    EXPECT_EQ(sourcePIDs, (std::vector<std::optional<ProcessID>>{weather, 555, clock, std::nullopt}));
    // The answer holds the seeds that were used. Window 102 is missing from it because its entry
    // was already resolved to 555.
    EXPECT_EQ(applied, (SourcePIDSeedsByWindow{{101, seeds.at(101)}, {103, seeds.at(103)}}));
    EXPECT_EQ(counting.lookups, (std::map<ProcessID, int>{{controlCenter, 1}, {weather, 1}, {clock, 1}}));
}

TEST_F(SourcePIDSeedTest, RestoreRemembersProcessesThatAreGone) {
    const std::vector<WindowInfo> windows{controlCenterWindow(101), controlCenterWindow(102)};
    const SourcePIDSeedsByWindow seeds{{101, confirmedSeed(windows[0], weather)},
                                       {102, confirmedSeed(windows[1], weather)}};
    world.quit(weather);
    std::vector<std::optional<ProcessID>> sourcePIDs(2);
    CountingIdentityProvider counting{workspace};

    const auto applied = SourcePIDSeed::restoreSourcePIDs(seeds, sourcePIDs, windows, generationOf(controlCenter),
                                                          now(), counting.provider(), SourcePIDSeed::kMaximumAge);

    EXPECT_TRUE(applied.empty());
    // A missing process has to be remembered as looked up and not there. Otherwise the seed of the
    // second window would cause another lookup.
    EXPECT_EQ(counting.lookups.at(weather), 1);
}

TEST_F(SourcePIDSeedTest, RestoreStopsAtTheEndOfTheShorterList) {
    const std::vector<WindowInfo> windows{controlCenterWindow(101), controlCenterWindow(102)};
    const SourcePIDSeedsByWindow seeds{{101, confirmedSeed(windows[0], weather)},
                                       {102, confirmedSeed(windows[1], weather)}};
    // Entries and windows belong together by index. Window 102 has no entry to be written to, so
    // its valid seed goes unused.
    std::vector<std::optional<ProcessID>> sourcePIDs(1);

    const auto applied = SourcePIDSeed::restoreSourcePIDs(seeds, sourcePIDs, windows, generationOf(controlCenter),
                                                          now(), runningIdentities(workspace),
                                                          SourcePIDSeed::kMaximumAge);

    EXPECT_EQ(sourcePIDs.front(), weather);
    EXPECT_EQ(applied.size(), 1u);
}

// The seeded source process of one window.

class SeededSourcePIDTest : public SourcePIDSeedTest {
protected:
    std::optional<ProcessID> seeded(std::optional<ProcessID> current, const SourcePIDSeed* seed,
                                    const WindowInfo& window) {
        return SourcePIDSeed::seededSourcePID(current, seed, window, generationOf(controlCenter), now(), identities);
    }

    // The order of these members matters, since they are initialised as declared: the cache takes
    // its provider from counting, and the seed is captured from window. The cache lives for the
    // whole test, so a process once looked up keeps that answer.
    CountingIdentityProvider counting{workspace};
    SourceProcessIdentityCache identities{counting.provider()};
    WindowInfo window = controlCenterWindow();
    SourcePIDSeed seed = confirmedSeed(window, weather);
};

TEST_F(SeededSourcePIDTest, SeedThatHoldsDecidesEvenOverADifferentCurrentProcess) {
    EXPECT_EQ(seeded(std::nullopt, &seed, window), weather);
    // The restore into a list leaves an entry of 555 alone, but here a seed that holds replaces
    // it.
    EXPECT_EQ(seeded(555, &seed, window), weather);
}

TEST_F(SeededSourcePIDTest, WithoutAHoldingSeedTheCurrentProcessStays) {
    EXPECT_EQ(seeded(555, nullptr, window), 555);
    EXPECT_EQ(seeded(std::nullopt, nullptr, window), std::nullopt);

    seed.capturedAt = now() - milliseconds(300'500);
    EXPECT_EQ(seeded(555, &seed, window), 555);
    EXPECT_EQ(seeded(std::nullopt, &seed, window), std::nullopt);
    // An outdated seed does not clear a current process that happens to equal its own source.
    EXPECT_EQ(seeded(weather, &seed, window), weather);

    EXPECT_EQ(seeded(555, &seed, controlCenterWindow(999)), 555);
}

TEST_F(SeededSourcePIDTest, LooksUpThroughTheCallersCache) {
    seeded(std::nullopt, &seed, window);
    seeded(555, &seed, window);

    EXPECT_EQ(counting.lookups, (std::map<ProcessID, int>{{controlCenter, 1}, {weather, 1}}));
}

// Combining seeds.

SourcePIDSeed seedOf(WindowID windowID, ProcessID source, WallInstant capturedAt) {
    // Seeds made here differ in nothing but the three arguments, so a comparison of two of them
    // turns on window, source process and capture date.
    SourcePIDSeed seed;
    seed.windowID = windowID;
    seed.windowOwnerGeneration = {500, WallInstant(seconds(1'700'000'000))};
    // Title, owner name and layer come first, then top edge, width and height in eighths of a
    // point: 240 is 30 points, 176 is 22.
    seed.windowFingerprint = {"Item-0", "Control Center", 25, 0, 240, 176};
    seed.sourceGeneration = {source, WallInstant(seconds(1'700'000'100))};
    seed.bundleIdentifier = "com.example.source";
    seed.capturedAt = capturedAt;
    return seed;
}

const WallInstant kPassTime = WallInstant(seconds(1'800'000'000));

TEST(SourcePIDSeedMerge, BaselinesKeepSurvivorsOnlyWhenUnchangedSinceTheirBaseline) {
    const WallInstant earlier = kPassTime - seconds(30);
    const SourcePIDSeedsByWindow previous{{1, seedOf(1, 10, earlier)},
                                          {2, seedOf(2, 20, earlier)},
                                          {3, seedOf(3, 30, earlier)}};
    const std::vector<SourcePIDSeed> fresh{seedOf(3, 31, kPassTime), seedOf(5, 50, kPassTime)};
    const SourcePIDSeedsByWindow surviving{{1, seedOf(1, 10, kPassTime - seconds(10))},  // unchanged
                                           {2, seedOf(2, 21, earlier)},                   // another source now
                                           {3, seedOf(3, 30, earlier)},                   // confirmed afresh
                                           {4, seedOf(4, 40, earlier)}};                  // no baseline

    // A surviving seed stays if it differs from the previous one of its window in the capture date
    // at most. Window 1 stays with its own date, 10 seconds before the pass and not 30. Window 2
    // goes because its source changed from 20 to 21, window 4 because it has nothing to be
    // compared with. Fresh seeds enter without this check: source 31 replaces 30 for window 3, and
    // window 5 is added.
    const auto baselines = SourcePIDSeed::mergedBaselines(previous, fresh, surviving);

    EXPECT_EQ(baselines, (SourcePIDSeedsByWindow{{1, surviving.at(1)}, {3, fresh[0]}, {5, fresh[1]}}));
}

TEST(SourcePIDSeedMerge, CombinedSeedsAreSurvivorsWithFreshOnesOnTopInWindowOrder) {
    // Window 3 occurs in both inputs, and the fresh seed with source 31 wins over source 30. The
    // fresh list is not in window order, yet the answer runs 1, 3, 9.
    const std::vector<SourcePIDSeed> fresh{seedOf(3, 31, kPassTime), seedOf(1, 11, kPassTime)};
    const SourcePIDSeedsByWindow surviving{{9, seedOf(9, 90, kPassTime)}, {3, seedOf(3, 30, kPassTime)}};

    EXPECT_EQ(SourcePIDSeed::combinedSeeds(fresh, surviving),
              (std::vector<SourcePIDSeed>{fresh[1], fresh[0], surviving.at(9)}));
}

struct StabilizeCase {
    const char* name;
    Duration storedAge;
    ProcessID storedSource;
    bool keepsStoredSeed;
};

void PrintTo(const StabilizeCase& row, std::ostream* out) { *out << row.name; }

class StabilizedSeedsTest : public testing::TestWithParam<StabilizeCase> {};

TEST_P(StabilizedSeedsTest, KeepsTheStoredDateOfAnUnchangedSeedForTheRefreshInterval) {
    const StabilizeCase& stabilize = GetParam();
    const SourcePIDSeed stored = seedOf(7, stabilize.storedSource, kPassTime - stabilize.storedAge);
    const SourcePIDSeed current = seedOf(7, 70, kPassTime);

    const auto seeds = SourcePIDSeed::stabilizedSeeds(std::vector{current}, {{7, stored}}, kPassTime,
                                                      SourcePIDSeed::kRefreshInterval);

    EXPECT_EQ(seeds, std::vector{stabilize.keepsStoredSeed ? stored : current});
}

// The stored seed is returned while its age is at least 0 and below 60 seconds. At 59.999 it keeps
// its old date; at exactly 60 the current seed takes over. This end is excluded, unlike the
// maximum age for a restore, where exactly 300 seconds still applies. A different source process
// gives the current seed at any age.
INSTANTIATE_TEST_SUITE_P(
    Dates, StabilizedSeedsTest,
    testing::Values(StabilizeCase{"storedNow", Duration::zero(), 70, true},
                    StabilizeCase{"storedWithinTheInterval", milliseconds(59'999), 70, true},
                    StabilizeCase{"storedAtTheInterval", seconds(60), 70, false},
                    StabilizeCase{"storedInTheFuture", -seconds(1), 70, false},
                    StabilizeCase{"storedSeedDiffers", seconds(10), 71, false}),
    [](const testing::TestParamInfo<StabilizeCase>& info) { return std::string(info.param.name); });

TEST(SourcePIDSeedMerge, StabilizedSeedsComeInWindowOrder) {
    // Nothing is stored, so both seeds come back unchanged and the order alone is tested: 8, 2
    // becomes 2, 8.
    const std::vector<SourcePIDSeed> seeds{seedOf(8, 80, kPassTime), seedOf(2, 20, kPassTime)};

    EXPECT_EQ(SourcePIDSeed::stabilizedSeeds(seeds, {}, kPassTime, SourcePIDSeed::kRefreshInterval),
              (std::vector<SourcePIDSeed>{seeds[1], seeds[0]}));
}

}  // namespace
}  // namespace vell::test
