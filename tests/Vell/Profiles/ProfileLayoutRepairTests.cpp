/*
 * Stores profiles whose layouts hold aliased identifiers, repeats or stray map entries, runs the
 * repair over them and compares the files, the manifest and the log with what should be left. The
 * repair reads each stored profile, rewrites it when its canonical form differs, goes on past
 * files it cannot read or write, and returns how many it rewrote. A gate around it compares the
 * bundle's build with the one kept in the defaults and skips the repair when they agree. Reading
 * the log also empties it, so lines from storing the profiles are drained before the call under
 * test.
 */
#include "tests/Support/FullDiskStandIn.h"
#include "tests/Support/ResourceBundle.h"
#include "tests/Vell/Profiles/LiveProfilesFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using SectionMap = std::map<std::string, std::string>;

// Fixed ids, so that log lines quoting them can be compared as text.
const UUID kRepairedFirstID = *UUID::parse("C0000000-0000-4000-8000-000000000001");
const UUID kRepairedSecondID = *UUID::parse("C0000000-0000-4000-8000-000000000002");
const UUID kRepairedThirdID = *UUID::parse("C0000000-0000-4000-8000-000000000003");
// An alias and its canonical form: the same item under two namespaces, of which the repair keeps
// the second.
const std::string kSnitchAgent = "at.obdev.littlesnitch.agent:Snitch";
const std::string kSnitch = "at.obdev.littlesnitch:Snitch";
const std::string kMail = "com.example.mail:Mail";
const std::string kNotes = "com.example.notes:Notes";

// The item order and the map stay absent unless passed, and an absent one does not compare equal
// to an empty one.
MenuBarLayoutSnapshot layoutOf(SectionOrder saved, std::optional<SectionOrder> itemOrder = std::nullopt,
                               std::optional<SectionMap> sectionMap = std::nullopt) {
    MenuBarLayoutSnapshot layout;
    layout.savedSectionOrder = std::move(saved);
    layout.itemOrder = std::move(itemOrder);
    layout.itemSectionMap = std::move(sectionMap);
    return layout;
}

class ProfileLayoutRepairTest : public LiveProfilesTest {
protected:
    // Reads the key by its literal text, so renaming it in the code under test fails here. Under a
    // new key the gate would not find the build it had stored and would repair again.
    std::optional<std::string> storedBuild() const { return defaults.stringValue("ProfileLayoutRepairBuild"); }
};

// A stored layout, whether the repair rewrites its profile, and the layout it leaves.
TEST_F(ProfileLayoutRepairTest, AStoredLayoutIsRewrittenOnlyWhenItsCurrentFormDiffers) {
    struct Case {
        const char* description;
        MenuBarLayoutSnapshot stored;
        bool rewritten;
        // Left empty where nothing is rewritten, since the loop does not look at it then.
        MenuBarLayoutSnapshot repaired;
    };
    // An item order, when present, decides which map entries stay: with Mail alone in it, Notes
    // leaves the map although the saved order lists both. Without one the saved order decides.
    // Where the map holds an alias and its canonical form, the canonical entry's section wins: the
    // agent in visible and the plain one in hidden leave hidden.
    const std::vector<Case> cases = {
        {"a canonical layout", layoutOf({{"visible", {kMail}}}, SectionOrder{{"hidden", {kNotes}}},
                                        SectionMap{{kNotes, "hidden"}}),
         false, {}},
        {"an aliased namespace in the saved order; absent order and map stay absent",
         layoutOf({{"hidden", {kSnitchAgent, kMail}}}), true, layoutOf({{"hidden", {kSnitch, kMail}}})},
        {"a repeat in the item order", layoutOf({{"visible", {kMail}}}, SectionOrder{{"visible", {kMail, kMail}}}),
         true, layoutOf({{"visible", {kMail}}}, SectionOrder{{"visible", {kMail}}})},
        {"a map entry listed nowhere", layoutOf({{"visible", {kMail}}}, std::nullopt,
                                                SectionMap{{kMail, "visible"}, {kNotes, "hidden"}}),
         true, layoutOf({{"visible", {kMail}}}, std::nullopt, SectionMap{{kMail, "visible"}})},
        {"with an item order, a map entry listed only in the saved order",
         layoutOf({{"visible", {kMail, kNotes}}}, SectionOrder{{"visible", {kMail}}},
                  SectionMap{{kMail, "visible"}, {kNotes, "visible"}}),
         true,
         layoutOf({{"visible", {kMail, kNotes}}}, SectionOrder{{"visible", {kMail}}}, SectionMap{{kMail, "visible"}})},
        {"an aliased identifier and its canonical form in the map",
         layoutOf({{"hidden", {kSnitch}}}, std::nullopt, SectionMap{{kSnitchAgent, "visible"}, {kSnitch, "hidden"}}),
         true, layoutOf({{"hidden", {kSnitch}}}, std::nullopt, SectionMap{{kSnitch, "hidden"}})},
        {"an aliased identifier alone in the map takes the canonical one's place",
         layoutOf({{"hidden", {kSnitch}}}, std::nullopt, SectionMap{{kSnitchAgent, "hidden"}}), true,
         layoutOf({{"hidden", {kSnitch}}}, std::nullopt, SectionMap{{kSnitch, "hidden"}})},
    };
    for (const Case& layoutCase : cases) {
        SCOPED_TRACE(layoutCase.description);
        // The rounds share one id, so both places are cleared: the list in memory outlives the
        // folder and would keep the entry of the round before.
        std::filesystem::remove_all(profilesFolder());
        std::filesystem::create_directories(profilesFolder());
        profileStore.setProfiles({});
        MenuBarLayoutSnapshot stored = layoutCase.stored;
        // Added to each case to show that a rewrite carries over the parts of a layout it has no
        // reason to change.
        stored.customNames = {{kMail, "Post"}};
        storeProfile(kRepairedFirstID, "Desk", stored);
        // Kept as raw text, so an untouched file means the same bytes and not merely an equal
        // profile after decoding.
        const std::string before = fileOf(kRepairedFirstID);
        const std::string manifestBefore = readFile(profileStore.manifestFile());
        profileLog.sinceLastLook();

        // Counts the profiles rewritten, not those visited, so a canonical layout gives 0.
        EXPECT_EQ(profileStore.repairPersistedLayouts(manager), layoutCase.rewritten ? 1u : 0u);
        EXPECT_EQ(readFile(profileStore.manifestFile()), manifestBefore);
        if (!layoutCase.rewritten) {
            EXPECT_EQ(fileOf(kRepairedFirstID), before);
            EXPECT_THAT(profileLog.sinceLastLook(), IsEmpty());
            continue;
        }
        // Loaded back from the file, so the comparison covers what was written.
        const Profile repaired = profileStore.loadProfile(kRepairedFirstID);
        EXPECT_EQ(repaired.menuBarLayout.savedSectionOrder, layoutCase.repaired.savedSectionOrder);
        EXPECT_EQ(repaired.menuBarLayout.itemOrder, layoutCase.repaired.itemOrder);
        EXPECT_EQ(repaired.menuBarLayout.itemSectionMap, layoutCase.repaired.itemSectionMap);
        EXPECT_EQ(repaired.menuBarLayout.customNames, (std::map<std::string, std::string>{{kMail, "Post"}}));
        EXPECT_EQ(repaired.modifiedAt, kLiveStart);
        // One line for the profile, then a closing line with the count. When nothing is rewritten
        // the closing line is left out too, instead of reporting zero.
        EXPECT_THAT(profileLog.sinceLastLook(), ElementsAre("INFO repairPersistedLayouts: rewrote profile Desk",
                                                            "INFO repairPersistedLayouts: repaired 1 profile(s)"));
    }
}

TEST_F(ProfileLayoutRepairTest, AnUnreadableProfileIsSkippedAndTheOthersRepaired) {
    storeProfile(kRepairedFirstID, "Desk", layoutOf({{"hidden", {kSnitchAgent}}}));
    storeProfile(kRepairedSecondID, "Broken");
    storeProfile(kRepairedThirdID, "Sofa", layoutOf({{"visible", {kMail, kMail}}}));
    // Stored whole first, then overwritten with valid JSON of the wrong kind: an array where a
    // profile's object belongs. It sits between two repairable profiles, so the count of 2 shows
    // that the loop gets past it.
    writeFile(profileStore.profileFile(kRepairedSecondID), "[]");
    profileLog.sinceLastLook();

    EXPECT_EQ(profileStore.repairPersistedLayouts(manager), 2u);
    EXPECT_THAT(profileLog.sinceLastLook(),
                ElementsAre("INFO repairPersistedLayouts: rewrote profile Desk",
                            StartsWith("ERROR repairPersistedLayouts: skipping C0000000-0000-4000-8000-000000000002, "
                                       "cannot decode: "),
                            "INFO repairPersistedLayouts: rewrote profile Sofa",
                            "INFO repairPersistedLayouts: repaired 2 profile(s)"));
    // A profile that cannot be decoded is left as found, not replaced by an empty one.
    EXPECT_EQ(readFile(profileStore.profileFile(kRepairedSecondID)), "[]");
}

TEST_F(ProfileLayoutRepairTest, AFileThatCannotBeWrittenIsLoggedAndTheLoopGoesOn) {
    storeProfile(kRepairedFirstID, "Desk", layoutOf({{"hidden", {kSnitchAgent}}}));
    storeProfile(kRepairedSecondID, "Sofa", layoutOf({{"visible", {kMail, kMail}}}));
    profileLog.sinceLastLook();
    {
        // Lives for this block alone. Both layouts need a rewrite, yet the count is 0, because a
        // failed write is not counted.
        const FullDiskStandIn fullDisk;
        EXPECT_EQ(profileStore.repairPersistedLayouts(manager), 0u);
    }
    const std::vector<std::string> lines = profileLog.sinceLastLook();
    // Stops the test here, as the lines are indexed next. Exactly two lines also show that no
    // closing count follows when no write succeeded.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], StartsWith("ERROR repairPersistedLayouts: failed to write C0000000-0000-4000-8000-000000000001: "));
    EXPECT_THAT(lines[1], StartsWith("ERROR repairPersistedLayouts: failed to write C0000000-0000-4000-8000-000000000002: "));
}

// The gate runs the repair once per build, "unknown" standing for a bundle without one, and keeps the build
// whatever the repair met.
TEST_F(ProfileLayoutRepairTest, TheGateRepairsOncePerBuildAndStoresTheBuildEvenAfterFailures) {
    const ResourceBundle withoutBuild;
    const ResourceBundle build42({{"CFBundleVersion", ResourceBundle::string("42")}});
    storeProfile(kRepairedFirstID, "Desk", layoutOf({{"hidden", {kSnitchAgent}}}));
    storeProfile(kRepairedSecondID, "Broken");
    writeFile(profileStore.profileFile(kRepairedSecondID), "[]");
    profileLog.sinceLastLook();

    profileStore.repairPersistedLayoutsIfNeeded(manager, withoutBuild.bundle());
    // Stored although one profile could not be read, so a damaged file costs one attempt per build
    // and not one at each start.
    EXPECT_EQ(storedBuild(), "unknown");
    // Three lines: Desk rewritten, Broken skipped, and the closing count.
    EXPECT_EQ(profileLog.sinceLastLook().size(), 3u);

    // Nothing is read again while the build stays: a profile made unreadable since is not even met.
    writeFile(profileStore.profileFile(kRepairedFirstID), "[]");
    profileStore.repairPersistedLayoutsIfNeeded(manager, withoutBuild.bundle());
    EXPECT_THAT(profileLog.sinceLastLook(), IsEmpty());

    // A new build runs the repair again. Both files now hold an array, so two skip lines come out
    // with no closing count, and the build is stored even though nothing could be read.
    profileStore.repairPersistedLayoutsIfNeeded(manager, build42.bundle());
    EXPECT_EQ(storedBuild(), "42");
    EXPECT_EQ(profileLog.sinceLastLook().size(), 2u);
}

TEST_F(ProfileLayoutRepairTest, AnEmptyManifestLogsNothingAndStillStoresTheBuild) {
    const ResourceBundle build7({{"CFBundleVersion", ResourceBundle::string("7")}});
    // Storing the build with nothing to repair means that profiles added later under build 7 do
    // not pass through the gate's repair.
    profileStore.repairPersistedLayoutsIfNeeded(manager, build7.bundle());
    EXPECT_EQ(storedBuild(), "7");
    EXPECT_THAT(profileLog.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
