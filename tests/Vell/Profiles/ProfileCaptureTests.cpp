/*
 * Checks how live settings and the live menu bar are captured into stored profiles, and how
 * creating, updating and refreshing a profile differ. The layout snapshot draws on two sources,
 * the settings domain for saved values and the item manager for current order and placement, while
 * a separate capture takes the settings. Create, update and refresh build on these and write to
 * the profile folder and its manifest. Tests therefore look at the returned values, the files, the
 * active profile and the layout armed in the item manager. Stored and live values are chosen to
 * differ, which shows which side won.
 */
#include "Vell/Foundation/Defaults.h"
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Vell/Profiles/LiveProfilesFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

const UUID kCapturedDeskID = *UUID::parse("A1B2C3D4-0000-4000-8000-000000000001");
// Never stored under this id, so the update test can use it as one without an entry.
const UUID kCapturedSofaID = *UUID::parse("A1B2C3D4-0000-4000-8000-000000000002");
const std::string kAlpha = "com.example.alpha:Item";
const std::string kBeta = "com.example.beta:Item";

class ProfileCaptureTest : public LiveProfilesTest {
protected:
    // The live bar: alpha visible, beta hidden; the new items go left of alpha.
    void showLiveBar() {
        // The cached items come out as kAlpha and kBeta, the application's id followed by ":Item",
        // and those are the texts the captured orders are checked against.
        setCache({appItem("com.example.alpha")}, {appItem("com.example.beta")});
        manager.layoutStore().newItemsPlacement().set({.sectionKey = "visible",
                                       .anchorIdentifier = kAlpha,
                                       .relation = NewItemsPlacement::Relation::leftOfAnchor});
    }
    // A stored profile tied to a display, with a hook and settings of its own.
    void storeDeskWithHookAndDisplay() {
        Profile desk{.id = kCapturedDeskID, .name = "Desk", .createdAt = kLiveStart, .modifiedAt = kLiveStart};
        desk.automation = ProfileAutomation{.preHook = HookScript{"/Users/me/desk.sh", 3, true}, .postHook = {}};
        // Differs from the 1.5 that tests set live, so reading 4 back means the stored setting was
        // kept and 1.5 that it was replaced.
        desk.advancedSettings.tooltipDelay = 4;
        ProfileMetadata entry{.id = kCapturedDeskID, .name = "Desk", .createdAt = kLiveStart, .modifiedAt = kLiveStart};
        // The ties to a display and a Space are put on the manifest entry, not on the profile, so
        // an update has to preserve the entry as well as the file.
        entry.associatedDisplayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
        entry.associatedSpaceKey = "space-7";
        profileStore.setProfiles({entry});
        profileStore.saveProfile(desk);
    }
    std::vector<std::string> folderFiles() const {
        std::vector<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(profilesFolder())) names.push_back(file.path().filename());
        // Directory iteration has no fixed order. Sorted, the profile's file comes before
        // profiles.json, as its name begins with the letter A.
        std::ranges::sort(names);
        return names;
    }
};

// Stored values come from the settings domain and are empty here, while itemOrder and
// itemSectionMap come from the live cache. An empty savedSectionOrder beside a filled itemOrder is
// therefore a valid capture.
TEST_F(ProfileCaptureTest, AnEmptySettingsDomainCapturesEmptyValuesBesideTheLiveOrderAndPlacement) {
    showLiveBar();
    const MenuBarLayoutSnapshot layout = profileStore.captureLayoutSnapshot(manager);
    EXPECT_THAT(layout.savedSectionOrder, IsEmpty());
    EXPECT_THAT(layout.pinnedHiddenBundleIDs, IsEmpty());
    EXPECT_THAT(layout.pinnedAlwaysHiddenBundleIDs, IsEmpty());
    EXPECT_THAT(layout.customNames, IsEmpty());
    EXPECT_EQ(layout.itemHotkeys, (std::map<std::string, std::vector<std::uint8_t>>{}));
    EXPECT_EQ(layout.itemOrder, (SectionOrder{{"visible", {kAlpha}}, {"hidden", {kBeta}}}));
    EXPECT_EQ(layout.itemSectionMap, (std::map<std::string, std::string>{{kAlpha, "visible"}, {kBeta, "hidden"}}));
    EXPECT_EQ(layout.newItemsPlacement, manager.layoutStore().newItemsPlacement().get());

    Profile profile{.id = kCapturedSofaID, .name = "Sofa", .createdAt = kLiveStart, .modifiedAt = kLiveStart};
    profileStore.captureCurrentSettings(profile, managers->settings(), managers->appearanceManager());
    EXPECT_THAT(profile.hotkeys, IsEmpty());
}

// Each stored value the layout capture reads, well-formed and not: an ill-formed one is captured as empty.
TEST_F(ProfileCaptureTest, TheLayoutCaptureTakesEachStoredValueOnlyInItsForm) {
    struct Case {
        const char* description;
        std::string key;
        PlistValue stored;
        std::function<void(const MenuBarLayoutSnapshot&)> check;
    };
    const std::vector<Case> cases = {
        {"a saved order", "MenuBarItemManager.savedSectionOrder",
         PlistDictionary{{"hidden", PlistArray{kBeta}}},
         [](const MenuBarLayoutSnapshot& layout) {
             EXPECT_EQ(layout.savedSectionOrder, (SectionOrder{{"hidden", {kBeta}}}));
         }},
        {"a saved order that is a list", "MenuBarItemManager.savedSectionOrder", PlistArray{kBeta},
         [](const MenuBarLayoutSnapshot& layout) { EXPECT_THAT(layout.savedSectionOrder, IsEmpty()); }},
        {"pinned applications", "MenuBarItemManager.pinnedHiddenBundleIDs", PlistArray{"com.example.beta"},
         [](const MenuBarLayoutSnapshot& layout) {
             EXPECT_EQ(layout.pinnedHiddenBundleIDs, std::vector<std::string>{"com.example.beta"});
         }},
        {"pinned applications with a number among them", "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs",
         PlistArray{"com.example.beta", std::int64_t{3}},
         [](const MenuBarLayoutSnapshot& layout) { EXPECT_THAT(layout.pinnedAlwaysHiddenBundleIDs, IsEmpty()); }},
        {"custom names with a date among them", "MenuBarItemCustomNames",
         PlistDictionary{{kAlpha, "Mail"}, {kBeta, PlistDate{}}},
         [](const MenuBarLayoutSnapshot& layout) { EXPECT_THAT(layout.customNames, IsEmpty()); }},
        {"item hotkeys", "MenuBarItemHotkeys", PlistDictionary{{kAlpha, PlistData{'[', '1', ']'}}},
         [](const MenuBarLayoutSnapshot& layout) {
             EXPECT_EQ(layout.itemHotkeys,
                       (std::map<std::string, std::vector<std::uint8_t>>{{kAlpha, {'[', '1', ']'}}}));
         }},
        {"item hotkeys holding one value that is no data", "MenuBarItemHotkeys",
         PlistDictionary{{kAlpha, PlistData{'[', '1', ']'}}, {kBeta, "[2]"}},
         [](const MenuBarLayoutSnapshot& layout) {
             EXPECT_EQ(layout.itemHotkeys, (std::map<std::string, std::vector<std::uint8_t>>{}));
         }},
    };
    for (const Case& valueCase : cases) {
        SCOPED_TRACE(valueCase.description);
        defaults.set(valueCase.key, valueCase.stored);
        valueCase.check(profileStore.captureLayoutSnapshot(manager));
        // Removing the key keeps a stored value from reaching later cases, several of which use
        // the same key.
        defaults.remove(valueCase.key);
    }
}

// captureCurrentSettings writes into a profile that already has contents, so the test fills both
// kinds of field: those it must overwrite from the live state and those it must leave.
TEST_F(ProfileCaptureTest, TheSettingsCaptureOverwritesTheLiveFieldsOnly) {
    AppSettings& settings = managers->settings();
    settings.advanced().tooltipDelay.set(1.5);
    settings.general().showOnHover.set(true);
    defaults.set("Hotkeys", PlistDictionary{{"ToggleHiddenSection", PlistData{'[', '4', ']'}}});
    DisplayZelBarConfiguration wide;
    wide.gridColumns = 6;
    settings.displaySettings().setConfigurations({{"DISPLAY-1", wide}});
    time.runUntilIdle();

    Profile profile{.id = kCapturedDeskID, .name = "Desk", .createdAt = kLiveStart, .modifiedAt = kLiveStart};
    // Custom names belong to the layout, which captureLayoutSnapshot takes; the settings capture
    // must leave them, and the hook, as they are.
    profile.menuBarLayout.customNames = {{kAlpha, "Mail"}};
    profile.automation = ProfileAutomation{.preHook = {}, .postHook = HookScript{"/post.sh", 1, true}};
    // A copy made before the call gives the expected value of each field that has to survive.
    const Profile before = profile;
    profileStore.captureCurrentSettings(profile, settings, managers->appearanceManager());

    EXPECT_EQ(profile.advancedSettings.tooltipDelay, 1.5);
    EXPECT_TRUE(profile.generalSettings.showOnHover);
    EXPECT_EQ(profile.hotkeys, (std::map<std::string, std::vector<std::uint8_t>>{{"ToggleHiddenSection", {'[', '4', ']'}}}));
    EXPECT_EQ(profile.displayConfigurations, (DisplayConfigurations{{"DISPLAY-1", wide}}));
    EXPECT_EQ(profile.appearanceConfiguration, managers->appearanceManager().configuration.get());
    EXPECT_EQ(profile.id, before.id);
    EXPECT_EQ(profile.name, before.name);
    EXPECT_EQ(profile.createdAt, before.createdAt);
    EXPECT_EQ(profile.menuBarLayout.customNames, before.menuBarLayout.customNames);
    EXPECT_EQ(profile.automation, before.automation);
}

// A name is no key: the second create adds an entry with its own id instead of replacing the
// first. Unlike an update, creating leaves the active profile unset.
TEST_F(ProfileCaptureTest, CreatingTwiceUnderOneNameStoresTwoProfilesNeitherMadeActive) {
    showLiveBar();
    profileStore.createProfile("Work", sources());
    // Moves the clock so that the second entry can be told by its creation time, the start plus
    // 2s.
    time.advance(2s);
    profileStore.createProfile("Work", sources());

    const std::vector<ProfileMetadata> entries = profileStore.profiles.get();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_EQ(entries[1].createdAt, kLiveStart + 2s);
    EXPECT_FALSE(profileStore.activeProfileID.get());
    const Profile stored = profileStore.loadProfile(entries[1].id);
    EXPECT_EQ(stored.name, "Work");
    EXPECT_EQ(stored.menuBarLayout.itemOrder, (SectionOrder{{"visible", {kAlpha}}, {"hidden", {kBeta}}}));
    EXPECT_FALSE(stored.automation);
    EXPECT_EQ(ProfileDecoder().decodeManifest(readFile(profileStore.manifestFile())).entries, entries);
}

TEST_F(ProfileCaptureTest, UpdatingKeepsWhoTheProfileIsAndItsHooksMakesItActiveAndRearmsTheItemManager) {
    storeDeskWithHookAndDisplay();
    showLiveBar();
    managers->settings().advanced().tooltipDelay.set(1.5);
    time.runUntilIdle();
    time.advance(5s);
    profileStore.updateProfileFromCurrentState(kCapturedDeskID, sources());

    const std::vector<ProfileMetadata> entries = profileStore.profiles.get();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Desk");
    EXPECT_EQ(entries[0].createdAt, kLiveStart);
    // Only the modification time moves, by the 5s advanced above; createdAt stays at the start.
    EXPECT_EQ(entries[0].modifiedAt, kLiveStart + 5s);
    EXPECT_EQ(entries[0].associatedDisplayUUID, "37D8832A-2D66-02CA-B9F7-8F30A301B230");
    EXPECT_EQ(entries[0].associatedSpaceKey, "space-7");
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{kCapturedDeskID.string() + ".json", "profiles.json"}));

    const Profile desk = profileStore.loadProfile(kCapturedDeskID);
    EXPECT_EQ(desk.name, "Desk");
    EXPECT_EQ(desk.advancedSettings.tooltipDelay, 1.5);
    EXPECT_EQ(desk.automation->preHook, (HookScript{"/Users/me/desk.sh", 3, true}));
    EXPECT_EQ(desk.menuBarLayout.itemOrder, (SectionOrder{{"visible", {kAlpha}}, {"hidden", {kBeta}}}));
    EXPECT_EQ(profileStore.activeProfileID.get(), kCapturedDeskID);
    // Stops the test when no layout was armed, as the next lines dereference it.
    ASSERT_TRUE(manager.profileApplyState().activeProfileLayout());
    EXPECT_EQ(manager.profileApplyState().activeProfileLayout()->itemOrder,
              (SectionOrder{{"visible", {kAlpha}}, {"hidden", {kBeta}}}));
    EXPECT_EQ(manager.profileApplyState().activeProfileItemIdentifiers(), (std::set<std::string>{kAlpha, kBeta}));
}

TEST_F(ProfileCaptureTest, UpdatingAnIdWithoutEntryDoesNothing) {
    storeDeskWithHookAndDisplay();
    const std::string manifestBefore = readFile(profileStore.manifestFile());
    profileStore.updateProfileFromCurrentState(kCapturedSofaID, sources());
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{kCapturedDeskID.string() + ".json", "profiles.json"}));
    EXPECT_EQ(readFile(profileStore.manifestFile()), manifestBefore);
    EXPECT_FALSE(profileStore.activeProfileID.get());
    EXPECT_FALSE(manager.profileApplyState().activeProfileLayout());
}

// A target that cannot be written leaves the stand-in listed, as the person may still delete it.
TEST_F(ProfileCaptureTest, AnUpdateThatCannotWriteItsTargetLeavesTheStandInListed) {
    storeDeskWithHookAndDisplay();
    std::filesystem::remove(profileStore.profileFile(kCapturedDeskID));
    // A directory now sits where the profile's file belongs, so it cannot be written there. The
    // folder inside keeps it from being empty, so a plain remove would not clear it away either.
    std::filesystem::create_directories(profileStore.profileFile(kCapturedDeskID) / "blocker");
    EXPECT_THROW(profileStore.updateProfileFromCurrentState(kCapturedDeskID, sources()), std::exception);
    const std::vector<ProfileMetadata> entries = profileStore.profiles.get();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].name, "__temp_update__");
    EXPECT_FALSE(profileStore.activeProfileID.get());
}

// The live bar is captured first while Desk is not active and then while it is. Both refreshes
// store the layout, but only the second hands it to the item manager.
TEST_F(ProfileCaptureTest, RefreshingReplacesOnlyTheLayoutAndRearmsOnlyForTheActiveProfile) {
    storeDeskWithHookAndDisplay();
    showLiveBar();
    time.advance(3s);
    profileStore.refreshProfileLayout(kCapturedDeskID, manager);
    Profile desk = profileStore.loadProfile(kCapturedDeskID);
    EXPECT_EQ(desk.menuBarLayout.itemOrder, (SectionOrder{{"visible", {kAlpha}}, {"hidden", {kBeta}}}));
    // Still the stored 4: unlike an update, a refresh takes no settings from the live state.
    EXPECT_EQ(desk.advancedSettings.tooltipDelay, 4);
    EXPECT_TRUE(desk.automation);
    EXPECT_EQ(profileStore.profiles.get()[0].modifiedAt, kLiveStart + 3s);
    EXPECT_FALSE(manager.profileApplyState().activeProfileLayout());

    profileStore.activeProfileID.set(kCapturedDeskID);
    // Swaps the two items, so the armed layout must come from this second capture and not from the
    // one stored before.
    setCache({appItem("com.example.beta")}, {appItem("com.example.alpha")});
    profileStore.refreshProfileLayout(kCapturedDeskID, manager);
    ASSERT_TRUE(manager.profileApplyState().activeProfileLayout());
    EXPECT_EQ(manager.profileApplyState().activeProfileLayout()->itemSectionMap,
              (std::map<std::string, std::string>{{kAlpha, "hidden"}, {kBeta, "visible"}}));
    EXPECT_EQ(profileStore.activeProfileID.get(), kCapturedDeskID);
}

}  // namespace
}  // namespace vell::test
