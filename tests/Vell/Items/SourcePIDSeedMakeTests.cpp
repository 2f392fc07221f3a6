/*
 * Checks which menu bar items SourcePIDSeed::makeSeeds turns into seeds and which it passes over.
 * The fixture builds a complete set of inputs from pairs of window and source, using the simulated
 * workspace. Tests then compare the result with expected seeds, count the process lookups, or
 * spoil one input and expect nothing. The last test takes seeds through storing, a Control Center
 * relaunch, a failed restore and the next recording pass.
 */
#include "Vell/Items/MenuBarItem.h"
#include "tests/Vell/Items/SourcePIDSeedFixture.h"

#include <cmath>
#include <functional>

namespace vell::test {
namespace {

using std::chrono::seconds;

// What one recording pass hands to makeSeeds.
struct MakeInputs {
    // The order counts: of several items for one window, only the first is considered.
    std::vector<MenuBarItem> items;
    std::unordered_set<WindowID> excluded;
    // Keyed by window identifier; an item whose window has no record here gives no seed.
    std::unordered_map<WindowID, WindowInfo> windows;
    ProcessGeneration controlCenter;
};

class MakeSeedsTest : public SourcePIDSeedTest {
protected:
    // Items for the windows with the given sources, with every window on record.
    MakeInputs inputs(const std::vector<std::pair<WindowInfo, std::optional<ProcessID>>>& itemWindows) {
        MakeInputs made;
        made.controlCenter = generationOf(controlCenter);
        for (const auto& [window, source] : itemWindows) {
            made.items.push_back(reader.resolved(window, source));
            // emplace keeps the first record when a window comes twice, while `items` receives
            // both entries. The test of two items for one window needs exactly that.
            made.windows.emplace(window.windowID, window);
        }
        return made;
    }

    std::vector<SourcePIDSeed> makeSeeds(const MakeInputs& made) {
        // The provider is made anew for each call, so a process that quit after inputs() ran is no
        // longer found.
        return makeSeeds(made, runningIdentities(workspace));
    }
    std::vector<SourcePIDSeed> makeSeeds(const MakeInputs& made, const SourceProcessIdentityProvider& provider) {
        return SourcePIDSeed::makeSeeds(made.items, made.excluded, made.windows, made.controlCenter, now(), provider);
    }

    sim::Pid clock = launchApplication("com.example.clock", "Clock");
};

TEST_F(MakeSeedsTest, ConfirmedItemsGiveSeedsInWindowOrder) {
    const WindowInfo later = controlCenterWindow(103);
    WindowInfo earlier = controlCenterWindow(101);
    // A width of its own tells this window's fingerprint from the other's. 22.5 points become 180
    // units, eight to the point, so the half point is kept.
    earlier.bounds.size.width = 22.5;
    // Moves the clock off the launch dates, so a seed that took one of them as its capture date
    // would not match.
    time.advance(seconds(5));

    const auto seeds = makeSeeds(inputs({{later, weather}, {earlier, clock}}));

    EXPECT_EQ(seeds, (std::vector<SourcePIDSeed>{confirmedSeed(earlier, clock), confirmedSeed(later, weather)}));
    EXPECT_EQ(seeds.front().windowFingerprint.widthUnits, 180);
    EXPECT_EQ(seeds.front().capturedAt, now());
}

TEST_F(MakeSeedsTest, FirstItemOfAWindowWinsEvenWhenItGivesNoSeed) {
    const WindowInfo window = controlCenterWindow();

    EXPECT_EQ(makeSeeds(inputs({{window, weather}, {window, clock}})),
              std::vector{confirmedSeed(window, weather)});
    // Source 4242 gives no seed, yet its item still uses up the window: the second item is not
    // tried, although clock is running.
    EXPECT_TRUE(makeSeeds(inputs({{window, 4242}, {window, clock}})).empty());
}

TEST_F(MakeSeedsTest, EachProcessIsLookedUpOnce) {
    CountingIdentityProvider counting{workspace};

    makeSeeds(inputs({{controlCenterWindow(101), weather}, {controlCenterWindow(102), weather},
                      {controlCenterWindow(103), clock}}),
              counting.provider());

    // Control Center owns three windows and weather is the source of two, yet each counts one
    // lookup. Comparing the whole map also rules out lookups of other processes.
    EXPECT_EQ(counting.lookups, (std::map<ProcessID, int>{{controlCenter, 1}, {weather, 1}, {clock, 1}}));
}

struct SkipCase {
    const char* name;
    // Spoils one thing in inputs that would otherwise give a seed, either in the inputs themselves
    // or by changing the running processes.
    std::function<void(MakeInputs&, sim::World&, Workspace&)> change;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// struct's raw bytes.
void PrintTo(const SkipCase& row, std::ostream* out) { *out << row.name; }

class MakeSeedsSkipTest : public MakeSeedsTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(MakeSeedsSkipTest, GivesNoSeed) {
    MakeInputs made = inputs({{controlCenterWindow(), weather}});
    // Shows that the untouched inputs do give a seed, so an empty result below comes from the
    // change alone.
    ASSERT_EQ(makeSeeds(made).size(), 1u);

    GetParam().change(made, world, workspace);

    EXPECT_TRUE(makeSeeds(made).empty());
}

MenuBarItem& onlyItem(MakeInputs& made) { return made.items.front(); }

// Each row breaks one condition and leaves the rest valid. For instance, otherControlCenterRun
// keeps the process identifier and moves only the launch date by a second, and
// windowWithoutFingerprint makes the height NaN.
INSTANTIATE_TEST_SUITE_P(
    Skips, MakeSeedsSkipTest,
    testing::Values(
        SkipCase{"controlItem", [](MakeInputs& m, sim::World&, Workspace&) { onlyItem(m).tag.title = "Other.Spacer.1"; }},
        SkipCase{"excluded", [](MakeInputs& m, sim::World&, Workspace&) { m.excluded.insert(onlyItem(m).windowID); }},
        SkipCase{"noWindowRecord", [](MakeInputs& m, sim::World&, Workspace&) { m.windows.clear(); }},
        SkipCase{"unresolved", [](MakeInputs& m, sim::World&, Workspace&) { onlyItem(m).sourcePID.reset(); }},
        SkipCase{"sourceGone", [](MakeInputs& m, sim::World& w, Workspace&) { w.quit(*onlyItem(m).sourcePID); }},
        SkipCase{"ownerGone", [](MakeInputs& m, sim::World& w, Workspace&) { w.quit(onlyItem(m).ownerPID); }},
        SkipCase{"otherControlCenterRun",
                 [](MakeInputs& m, sim::World&, Workspace&) { m.controlCenter.launchDate -= seconds(1); }},
        SkipCase{"ownerNotControlCenter",
                 [](MakeInputs& m, sim::World&, Workspace& ws) {
                     const ProcessID source = *onlyItem(m).sourcePID;
                     onlyItem(m).ownerPID = source;
                     // The owner and the expected run now agree on the same live process, so a
                     // mismatch between them cannot be the reason for the skip. What remains is
                     // that this process is not Control Center.
                     m.controlCenter = {source, ws.runningApplication(source)->launchDate};
                 }},
        SkipCase{"sourceWithoutNames",
                 [](MakeInputs& m, sim::World& w, Workspace&) {
                     // Left at its defaults, so the source is running but has no name to be
                     // recorded by.
                     sim::ApplicationDescription nameless;
                     onlyItem(m).sourcePID = w.launch(nameless);
                 }},
        SkipCase{"windowWithoutFingerprint",
                 [](MakeInputs& m, sim::World&, Workspace&) { m.windows.begin()->second.bounds.size.height = std::nan(""); }}),
    [](const testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST_F(MakeSeedsTest, SourceKnownOnlyByNameGivesASeed) {
    const sim::Pid helper = launchApplication("", "Weather Helper");
    const WindowInfo window = controlCenterWindow();

    const auto seeds = makeSeeds(inputs({{window, helper}}));

    ASSERT_EQ(seeds.size(), 1u);
    EXPECT_EQ(seeds.front().bundleIdentifier, std::nullopt);
    EXPECT_EQ(seeds.front().processName, "Weather Helper");
}

// After Control Center relaunched, no stored seed applies and the next recording pass stores fresh seeds of
// the new run in place of the old ones.
TEST_F(MakeSeedsTest, ControlCenterRelaunchReplacesTheStoredSeeds) {
    const WindowInfo window = controlCenterWindow();
    SourcePIDSeed::persistSeeds(makeSeeds(inputs({{window, weather}})));

    // The process identifier stays the same and only the launch date moves, by one second, so the
    // date alone tells the two runs apart.
    relaunch(controlCenter);
    const auto newRun = ProcessGeneration::currentControlCenter(workspace);
    ASSERT_TRUE(newRun);
    const auto stored = SourcePIDSeed::loadPersistedSeeds();
    std::vector<std::optional<ProcessID>> sourcePIDs(1);
    EXPECT_TRUE(SourcePIDSeed::restoreSourcePIDs(stored, sourcePIDs, std::span(&window, 1), *newRun, now(),
                                                 runningIdentities(workspace), SourcePIDSeed::kMaximumAge)
                    .empty());

    // The inputs are built again because they carry Control Center's generation, which has
    // changed.
    const auto fresh = makeSeeds(inputs({{window, weather}}));
    // One second is too short for the stored seed to be refreshed by age; the fresh one is taken
    // because its owner's generation differs.
    const auto next = SourcePIDSeed::stabilizedSeeds(SourcePIDSeed::combinedSeeds(fresh, {}), stored, now(),
                                                     SourcePIDSeed::kRefreshInterval);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next.front().windowOwnerGeneration, *newRun);
    EXPECT_NE(next.front(), stored.at(window.windowID));
}

}  // namespace
}  // namespace vell::test
