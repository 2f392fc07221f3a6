/*
 * Runs the migration against stored defaults and two simulated displays, then reads back what it
 * left behind. The tests write the legacy keys, call migrate(), and compare the decoded map, the
 * done flag and the log lines added since the last look. Defaults and log live as long as the
 * test, so rounds of a loop see what earlier rounds stored. The done flag decides whether a run
 * does anything, which is why the loops clear it first.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/App/MigrationManager.h"
#include "Vell/Vocabulary/DisplaySettingsCoding.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kDisabledLine[] = "INFO Per-display Vell Bar migration: Vell Bar was disabled, nothing to migrate";

// The one-time migration on a simulated MacBook (a notched display) with a plain display beside it.
class MigrationTest : public sim::test::SimulatedMacTest {
protected:
    // Each call builds a new manager, so the defaults alone carry state from one run to the next.
    // With the empty default encoder the run still writes a map that decodes.
    void migrate(MigrationManager::Encoder encoder = {}) {
        MigrationManager(platform.screens(), bridging, defaults, std::move(encoder)).migrateAll();
    }
    std::string uuid(DisplayID display) { return bridging.getDisplayUUID(display)->string(); }
    // Nullopt means that no data is stored under the key, while an empty map means that the
    // migration wrote one without entries. The tests depend on this difference.
    std::optional<DisplayConfigurations> stored() {
        const auto data = defaults.dataValue("DisplayZelBarConfigurations");
        if (!data) return std::nullopt;
        return decodeDisplayConfigurations(*data).entries;
    }
    bool migrated() { return defaults.boolValue("hasMigratedPerDisplayZelBar").value_or(false); }
    void legacy(bool useZelBar, bool onlyOnNotched, std::int64_t location) {
        defaults.set("UseZelBar", PlistValue(useZelBar));
        defaults.set("UseZelBarOnlyOnNotchedDisplay", PlistValue(onlyOnNotched));
        defaults.set("ZelBarLocation", PlistValue(location));
    }

    // Attached while the fixture is being built, so both displays are there before a test body
    // runs.
    DisplayID plain = world.attachDisplay(plainDisplay());
    Bridging bridging{platform.windowServer()};
    vell::test::FreshStandardDefaults standardDefaults;
    // Refers into standardDefaults and must stay declared after it, since members are initialised
    // in order of declaration.
    UserDefaults& defaults = standardDefaults.defaults();
    test::CategoryLogLines lines{"Migration"};
};

TEST_F(MigrationTest, EachScreenGetsARecordAtTheLegacyLocationOnlyNotchedOnesWhenSoLimited) {
    struct Case {
        bool onlyOnNotched;
        std::int64_t location;
        bool plainUsesZelBar;
        ZelBarLocation expected;
    };
    // Location 3 ends as leftAligned and 4 as rightAligned, while 9 and -1 both end as dynamic.
    // With onlyOnNotched set, the plain display still gets a record with the location, but with
    // its bar off.
    for (const Case& testCase : {Case{false, 3, true, ZelBarLocation::leftAligned},
                                 Case{true, 4, false, ZelBarLocation::rightAligned},
                                 Case{false, 9, true, ZelBarLocation::dynamic},
                                 Case{false, -1, true, ZelBarLocation::dynamic}}) {
        SCOPED_TRACE(testCase.location);
        // The round before has set the flag, and with it set the migration would return without
        // writing or logging.
        defaults.remove("hasMigratedPerDisplayZelBar");
        // Old data under the key, so that the comparison below shows it overwritten and not merely
        // filled in.
        defaults.set("DisplayZelBarConfigurations", PlistValue(PlistData{'{', '}'}));
        legacy(true, testCase.onlyOnNotched, testCase.location);
        migrate();
        DisplayZelBarConfiguration notched{.useZelBar = true, .zelBarLocation = testCase.expected};
        DisplayZelBarConfiguration other{.useZelBar = testCase.plainUsesZelBar, .zelBarLocation = testCase.expected};
        EXPECT_EQ(stored(), (DisplayConfigurations{{uuid(builtIn), notched}, {uuid(plain), other}}))
            << "the stored map is replaced as a whole";
        EXPECT_TRUE(migrated());
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Per-display Vell Bar migration: migrated 2 display(s)"));
    }
}

TEST_F(MigrationTest, ADisabledBarOnlySetsTheFlagAndAMigratedInstallationReadsOnlyTheFlag) {
    // The first round has no UseZelBar key at all, the second has it stored as false; both count
    // as disabled. The loop variable hides the fixture's stored(), hence this->stored() below.
    for (const bool stored : {false, true}) {
        defaults.remove("hasMigratedPerDisplayZelBar");
        if (stored) {
            legacy(false, true, 2);
        } else {
            defaults.remove("UseZelBar");
        }
        migrate();
        EXPECT_TRUE(migrated());
        EXPECT_EQ(this->stored(), std::nullopt);
        EXPECT_THAT(lines.sinceLastLook(), ElementsAre(kDisabledLine));
    }
    // The flag is still set from the last round, so even an enabled bar is not migrated now.
    legacy(true, false, 1);
    migrate();
    EXPECT_EQ(stored(), std::nullopt) << "the legacy keys changed since, but it ran before";
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty());
}

TEST_F(MigrationTest, WithoutAScreenAnEmptyMapIsWrittenAndTheFlagSet) {
    world.detachDisplay(plain);
    world.detachDisplay(builtIn);
    legacy(true, false, 0);
    migrate();
    // An empty map, not nullopt: the write happens even when there is no screen to record.
    EXPECT_EQ(stored(), DisplayConfigurations());
    EXPECT_TRUE(migrated());
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("INFO Per-display Vell Bar migration: migrated 0 display(s)"));
}

TEST_F(MigrationTest, AnEncodingFailureIsLoggedWritesNothingAndIsTriedAgainNextLaunch) {
    legacy(true, false, 0);
    // Stands in for the real encoder and throws, so the run ends before the map or the flag is
    // stored.
    migrate([](const DisplayConfigurations&) -> PlistData { throw SettingsEncodingError("cannot encode"); });
    EXPECT_FALSE(migrated());
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_THAT(lines.sinceLastLook(),
                ElementsAre("ERROR Migration failed with error Error migrating per-display Vell Bar configuration: "
                            "cannot encode"));
    // The legacy keys are unchanged and the flag was left unset, so the same migration now runs
    // through and records both displays.
    migrate();
    EXPECT_TRUE(migrated());
    EXPECT_EQ(stored()->size(), 2u);
}

}  // namespace
}  // namespace vell
