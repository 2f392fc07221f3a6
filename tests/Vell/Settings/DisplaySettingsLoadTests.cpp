/*
 * Covers what the per-display settings manager makes of its stored data when it is built: data
 * that is absent, complete, partly unreadable or of the wrong kind, and the first-launch seeding
 * from the system's item spacing. Most tests store values, call makeManager(), and compare the
 * log, the manager's state and what is stored afterwards; setUpManager() is used where the manager
 * must also be started. logged() returns only lines since the last look, while
 * configurationWrites() counts from the fixture's start, so a test that stores data itself takes a
 * first reading. The later tests cover listing displays, the template, and the setters.
 */
#include "tests/Vell/Settings/DisplaySettingsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

using DisplaySettingsLoadTest = test::DisplaySettingsTest;

// Differs from the bad entry only in zelBarLocation: 1 reads as mousePointer, while 9 makes the
// entry unreadable. Keys such as gridColumns may be left out.
constexpr const char* kGoodEntry = R"({"useZelBar":true,"zelBarLocation":1,"alwaysShowHiddenItems":false})";
constexpr const char* kBadEntry = R"({"useZelBar":true,"zelBarLocation":9,"alwaysShowHiddenItems":false})";

TEST_F(DisplaySettingsLoadTest, WithNothingStoredStartsFromTheBuiltInValues) {
    auto& settings = makeManager();
    EXPECT_THAT(settings.configurations(), IsEmpty());
    EXPECT_EQ(settings.globalConfiguration(), DisplayZelBarConfiguration{});
    EXPECT_THAT(settings.knownDisplays(), IsEmpty());
    EXPECT_TRUE(settings.confirmSpacingRelaunch());
    EXPECT_EQ(settings.unconfirmedSpacingProfileScope(), SpacingProfileSaveScope::activeProfile);
    EXPECT_EQ(settings.spacingApplyMode(), SpacingApplyMode::relaunchApps);
    EXPECT_THAT(logged(), IsEmpty());
    // The built-in values are not written back, so a later launch still finds nothing stored and
    // can seed from the system spacing.
    EXPECT_FALSE(defaults.value("DisplayZelBarConfigurations"));
}

TEST_F(DisplaySettingsLoadTest, OneUnreadableEntryCostsOnlyItselfAndRegistrationKeepsTheRest) {
    // A disconnected display with settings of its own, the connected one, and one entry that does not read.
    const std::string builtInUUID = uuidOf(builtIn);
    storeConfigurations(std::string(R"({"0000-AWAY":)") + kGoodEntry + R"(,")" + builtInUUID + R"(":)" + kGoodEntry +
                        R"(,"0000-BAD":)" + kBadEntry + "}");
    // Started, not just made, because registering the connected displays writes the configurations
    // again and must not lose the entry of the disconnected one.
    auto& settings = setUpManager();

    // Kept in a variable because a second call to logged() would return nothing. The checks use
    // Contains, as starting the manager may log other lines too.
    const auto lines = logged();
    EXPECT_THAT(lines, ::testing::Contains(StartsWith(
                           "ERROR Failed to decode per-display configurations: 0000-BAD: data corrupted: zelBarLocation")));
    EXPECT_THAT(lines, ::testing::Contains("INFO Loaded per-display configurations for 2 display(s)"));
    const auto stored = storedConfigurations();
    ASSERT_EQ(stored.size(), 2u) << "the good entries survive the load and the registration";
    EXPECT_EQ(stored.at("0000-AWAY").zelBarLocation, ZelBarLocation::mousePointer);
    EXPECT_TRUE(stored.at(builtInUUID).useZelBar) << "not replaced by a copy of the template";
    EXPECT_EQ(settings.configurations(), stored);
}

TEST_F(DisplaySettingsLoadTest, DataThatIsNoJSONObjectFailsWholeAndSeedsNothing) {
    // A spacing of 24 would be seeded if nothing were stored, so the empty result shows that
    // unreadable data does not count as a first launch.
    setSystemSpacing(24);
    storeConfigurations("[1, 2]");
    // Read after storing, since the test's own write is counted too.
    const int writesBefore = configurationWrites();
    auto& settings = makeManager();
    EXPECT_THAT(logged(), ElementsAre(StartsWith("ERROR Failed to decode per-display configurations: ")));
    EXPECT_THAT(settings.configurations(), IsEmpty());
    EXPECT_EQ(configurationWrites(), writesBefore) << "the stored data stays";
}

// An empty object is still stored data: it loads as 0 displays, and the spacing of 24 is ignored
// as it is for unreadable data.
TEST_F(DisplaySettingsLoadTest, AnEmptyStoredObjectLoadsNoDisplaysAndSeedsNothing) {
    setSystemSpacing(24);
    storeConfigurations("{}");
    const int writesBefore = configurationWrites();
    makeManager();
    EXPECT_THAT(logged(), ElementsAre("INFO Loaded per-display configurations for 0 display(s)"));
    EXPECT_EQ(configurationWrites(), writesBefore);
}

TEST_F(DisplaySettingsLoadTest, SeedsEveryConnectedDisplayFromTheSystemSpacingOnFirstLaunch) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    setSystemSpacing(24);
    auto& settings = makeManager();
    // The offset is the system spacing less the default of 16, so 24 gives 8. The system has a
    // single spacing value, hence both displays get the same offset.
    EXPECT_THAT(logged(), ElementsAre("INFO Seeded itemSpacingOffset=8.0 from external NSStatusItemSpacing=24 for 2 display(s)"));
    DisplayZelBarConfiguration seeded;
    seeded.itemSpacingOffset = 8;
    EXPECT_EQ(storedConfigurations(), (DisplayConfigurations{{uuidOf(builtIn), seeded}, {uuidOf(external), seeded}}));
    EXPECT_EQ(settings.configurations(), storedConfigurations());
}

TEST_F(DisplaySettingsLoadTest, SeedsAClampedOffsetAndNothingForTheDefaultSpacingOrAText) {
    setSystemSpacing(40);
    makeManager();
    // 40 - 16 = 24 is above the limit of 16. The log line gives the offset before clamping, the
    // stored entry the one after it.
    EXPECT_THAT(logged(), ElementsAre("INFO Seeded itemSpacingOffset=24.0 from external NSStatusItemSpacing=40 for 1 display(s)"));
    EXPECT_EQ(storedConfigurations().at(uuidOf(builtIn)).itemSpacingOffset, 16);

    // The number 16 equals the default and would give an offset of 0; the text "24" is not a
    // number. Neither leads to an entry.
    for (const PlistValue& value : {PlistValue(std::int64_t{16}), PlistValue(std::string("24"))}) {
        // Without this the next manager would load the entry stored by the one before and never
        // get as far as seeding.
        defaults.remove("DisplayZelBarConfigurations");
        systemDefaults.set("NSStatusItemSpacing", value);
        EXPECT_THAT(makeManager().configurations(), IsEmpty());
        EXPECT_FALSE(defaults.value("DisplayZelBarConfigurations"));
    }
}

TEST_F(DisplaySettingsLoadTest, DropsBlankNamedAndUnreadableKnownDisplaysAndRewritesTheCache) {
    const std::string cache = R"({"A":{"name":"Studio","hasNotch":false},"B":{"name":"  ","hasNotch":false},)"
                              R"("C":{"name":"Built-in","hasNotch":true},"D":{"name":"Broken"}})";
    defaults.set("KnownDisplays", PlistData(cache.begin(), cache.end()));
    auto& settings = makeManager();
    // The two losses are reported apart: D lacks hasNotch and appears as a decoding error, while
    // B, whose name is only blanks, is the one counted as dropped. A and C remain.
    EXPECT_THAT(logged(), ElementsAre(StartsWith("ERROR Failed to decode known display cache: D: key not found: hasNotch"),
                                      "INFO Loaded known display cache for 2 display(s); dropped 1 empty-name entr(ies)"));
    const KnownDisplays expected{{"A", {"Studio", false}}, {"C", {"Built-in", true}}};
    EXPECT_EQ(settings.knownDisplays(), expected);
    // Reads the stored cache again to show that B and D are gone there too, not just in memory.
    EXPECT_EQ(decodeKnownDisplays(*defaults.dataValue("KnownDisplays")).entries, expected);
}

TEST_F(DisplaySettingsLoadTest, ReadsTheSpacingSettingsAndIgnoresValuesOfTheWrongKind) {
    defaults.set("ConfirmSpacingRelaunch", false);
    defaults.set("UnconfirmedSpacingProfileScope", std::string("allProfiles"));
    defaults.set("SpacingApplyMode", std::string("writeOnly"));
    auto& settings = makeManager();
    EXPECT_FALSE(settings.confirmSpacingRelaunch());
    EXPECT_EQ(settings.unconfirmedSpacingProfileScope(), SpacingProfileSaveScope::allProfiles);
    EXPECT_EQ(settings.spacingApplyMode(), SpacingApplyMode::writeOnly);

    // A text where a truth value belongs, and a text that names no mode, both give the built-in
    // value, without an error and without touching what is stored.
    defaults.set("ConfirmSpacingRelaunch", std::string("no"));
    defaults.set("SpacingApplyMode", std::string("auto"));
    // This destroys the first manager, so `settings` must not be used from here on.
    auto& again = makeManager();
    EXPECT_TRUE(again.confirmSpacingRelaunch());
    EXPECT_EQ(again.spacingApplyMode(), SpacingApplyMode::relaunchApps);
    EXPECT_EQ(defaults.stringValue("SpacingApplyMode"), "auto") << "not rewritten";
}

TEST_F(DisplaySettingsLoadTest, ReadsTheTemplateAndFallsBackToTheBuiltInOneWhenItDoesNotRead) {
    const std::string stored = R"({"useZelBar":true,"zelBarLocation":3,"alwaysShowHiddenItems":true,"gridColumns":6})";
    defaults.set("GlobalDisplayConfiguration", PlistData(stored.begin(), stored.end()));
    EXPECT_EQ(makeManager().globalConfiguration().zelBarLocation, ZelBarLocation::leftAligned);
    EXPECT_THAT(logged(), ElementsAre("INFO Loaded global display configuration template"));

    // Valid JSON, but the first required key is missing. The template is a single record, so it
    // fails as a whole, unlike the configurations, where one bad entry leaves the others readable.
    defaults.set("GlobalDisplayConfiguration", PlistData{'{', '}'});
    EXPECT_EQ(makeManager().globalConfiguration(), DisplayZelBarConfiguration{});
    EXPECT_THAT(logged(), ElementsAre("ERROR Failed to decode global display configuration: key not found: useZelBar"));
}

TEST_F(DisplaySettingsLoadTest, ListsConnectedDisplaysThenKnownOnesEachSortedByName) {
    sim::DisplayDescription blank = plainDisplay();
    blank.name = "  ";
    world.attachDisplay(blank);
    sim::DisplayDescription studio = plainDisplay();
    studio.name = "Studio Display";
    const DisplayID external = world.attachDisplay(studio);
    // The cache also holds the connected built-in display, under an old name and without a notch.
    // It must be listed once, with the name and notch of the live display.
    const std::string cache = std::string(R"({")") + uuidOf(builtIn) + R"(":{"name":"Old name","hasNotch":false},)" +
                              R"("Z":{"name":"Away","hasNotch":true},"Y":{"name":"Aaway","hasNotch":false}})";
    defaults.set("KnownDisplays", PlistData(cache.begin(), cache.end()));
    const auto displays = makeManager().currentDisplays();
    using Info = DisplaySettingsManager::DisplayInfo;
    // The connected display with the blank name is left out. Connected displays come first even
    // though "Aaway" would sort before "Built-in Retina Display"; those known only from the cache
    // have no display ID.
    EXPECT_THAT(displays, ElementsAre(Info{uuidOf(builtIn), builtIn, "Built-in Retina Display", true, true},
                                      Info{uuidOf(external), external, "Studio Display", false, true},
                                      Info{"Y", std::nullopt, "Aaway", false, false},
                                      Info{"Z", std::nullopt, "Away", true, false}));
}

TEST_F(DisplaySettingsLoadTest, LeavesOutADisplayWithoutAUUID) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    auto& settings = makeManager();
    // The failure hits a single lookup, that of the built-in display, so the external one is still
    // listed.
    failNext("windowServer.displayUUID", 1000);
    const auto displays = settings.currentDisplays();
    ASSERT_EQ(displays.size(), 1u);
    EXPECT_EQ(displays.front().displayID, external);
    // uuidOf() makes a lookup of its own, which is why the failure is set up again only after this
    // line.
    settings.setUseZelBar(true, uuidOf(builtIn));
    failNext("windowServer.displayUUID", 1000);
    EXPECT_EQ(settings.configuration(builtIn), settings.globalConfiguration()) << "no UUID: the template answers";
    // The failure has been used up by the line before, so this lookup finds the display's own
    // entry, where the switch is on.
    EXPECT_TRUE(settings.configuration(builtIn).useZelBar);
}

TEST_F(DisplaySettingsLoadTest, AppliesTheTemplateToEveryListedDisplayAndForgetsDisplays) {
    auto& settings = makeManager();
    DisplayZelBarConfiguration wanted;
    wanted.gridColumns = 7;
    wanted.itemSpacingOffset = 3;
    settings.setGlobalConfiguration(wanted);
    // Setting the template stores no entry for the display; the entry checked below comes from
    // applying the template to all displays.
    EXPECT_EQ(settings.configuration(builtIn), wanted) << "no entry: the template answers";
    EXPECT_THAT(settings.applyGlobalConfigurationToAllDisplays(), ElementsAre(uuidOf(builtIn)));
    EXPECT_EQ(settings.storedConfiguration(uuidOf(builtIn)), wanted);

    settings.setKnownDisplays({{"GONE", {"Old", false}}});
    // Applying the template above wrote the configurations, so the count is taken again before
    // forgetting the display.
    const int writes = configurationWrites();
    settings.forgetDisplay("GONE");
    EXPECT_THAT(settings.knownDisplays(), IsEmpty());
    EXPECT_EQ(configurationWrites(), writes) << "only the cache had it";
}

TEST_F(DisplaySettingsLoadTest, StoresTheActiveDisplaysOffsetClampedWithoutTheSpacingReaction) {
    auto& settings = setUpManager();
    // Starting the manager may already have applied an offset, so only calls after this point
    // matter.
    const std::size_t reactions = spacingManager.appliedOffsets.size();
    settings.setItemSpacingOffsetForActiveDisplay(40);
    // Offsets are held between -16 and 16, so 40 is stored as 16 and -20 as -16.
    EXPECT_EQ(storedConfigurations().at(uuidOf(builtIn)).itemSpacingOffset, 16);
    settings.setItemSpacingOffsetForActiveDisplay(-20);
    EXPECT_EQ(storedConfigurations().at(uuidOf(builtIn)).itemSpacingOffset, -16);
    // A reaction would run on the loop, so it has to settle before the count can show that there
    // was none.
    settle();
    EXPECT_EQ(spacingManager.appliedOffsets.size(), reactions);
}

TEST_F(DisplaySettingsLoadTest, AnEqualValueNeitherNotifiesNorWrites) {
    auto& settings = makeManager();
    int told = 0;
    const Subscription observing = settings.observableConfigurations().observe([&](const auto&) { ++told; });
    settings.setGlobalConfiguration(DisplayZelBarConfiguration{});
    // Equal to the current value, because with no system spacing set nothing was seeded and the
    // configurations are empty.
    settings.setConfigurations({});
    EXPECT_FALSE(defaults.value("GlobalDisplayConfiguration"));
    EXPECT_EQ(told, 0);
    settings.setConfigurations({{"A", {}}});
    EXPECT_EQ(told, 1);
    // Counted from the start of the test, so a total of one also shows that the equal assignment
    // above wrote nothing.
    EXPECT_EQ(configurationWrites(), 1);
}

TEST_F(DisplaySettingsLoadTest, MigratesTheOldSettingsIntoOneRecordPerConnectedDisplay) {
    const DisplayID external = world.attachDisplay(plainDisplay());
    const Bridging bridging(platform.windowServer());
    // With true, only a display with a notch gets the bar switched on; the plain one gets an entry
    // with it off, yet with the same location. With false, as below, both are switched on. The
    // function returns the records and takes no defaults to store them in.
    const auto notchedOnly = migratedConfigurations(platform.screens(), bridging, true, ZelBarLocation::mousePointer);
    DisplayZelBarConfiguration on;
    on.useZelBar = true;
    on.zelBarLocation = ZelBarLocation::mousePointer;
    DisplayZelBarConfiguration off = on;
    off.useZelBar = false;
    EXPECT_EQ(notchedOnly, (DisplayConfigurations{{uuidOf(builtIn), on}, {uuidOf(external), off}}));
    EXPECT_EQ(migratedConfigurations(platform.screens(), bridging, false, ZelBarLocation::mousePointer),
              (DisplayConfigurations{{uuidOf(builtIn), on}, {uuidOf(external), on}}));
}

}  // namespace
}  // namespace vell
