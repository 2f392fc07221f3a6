/*
 * Checks what the profile store leaves on disk when stored profiles are edited: a section sort of
 * the active profile, a spacing offset or a global display configuration for all of them, and
 * saved hooks. The fixture writes three profile files and a manifest, then moves virtual time on
 * by ten seconds, so an edit shows by its later date. Tests call an edit, then load the profiles
 * again or compare the raw file texts, which covers files the edit should not have changed. The
 * failure tests spoil one file beforehand and check how far the edit got.
 */
#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// 14 February 2025, 09:00 UTC. Every profile starts with this as its creation and modification
// date, so a date of ten seconds later can only come from an edit.
const WallInstant kEditsStart = std::chrono::sys_days(std::chrono::year(2025) / 2 / 14) + 9h;
const std::vector<UUID> kEditedIDs = {*UUID::parse("B0000000-0000-4000-8000-000000000001"),
                                      *UUID::parse("B0000000-0000-4000-8000-000000000002"),
                                      *UUID::parse("B0000000-0000-4000-8000-000000000003")};
const std::string kStudioDisplay = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const std::string kSideDisplay = "9E2C1D3A-6B7F-4C1D-8E0F-1A2B3C4D5E6F";

// Three stored profiles, "One", "Two" and "Three", over a temporary folder in virtual time; the first lists the
// studio display with its own settings.
class ProfileStoredEditsTest : public test::VirtualTimeFixture {
protected:
    // Sets the clock before anything is stored, gives the manager its manifest entries, writes one
    // file per entry with the same ID and name, and moves the clock on last.
    ProfileStoredEditsTest() {
        time.setWallTime(kEditsStart);
        const std::vector<std::string> names = {"One", "Two", "Three"};
        std::vector<ProfileMetadata> entries;
        for (std::size_t index = 0; index < names.size(); ++index) {
            entries.push_back({.id = kEditedIDs[index], .name = names[index], .createdAt = kEditsStart,
                               .modifiedAt = kEditsStart});
        }
        store.setProfiles(entries);
        for (std::size_t index = 0; index < names.size(); ++index) {
            Profile profile{.id = kEditedIDs[index], .name = names[index], .createdAt = kEditsStart,
                            .modifiedAt = kEditsStart};
            // Only "One" lists a display. "Two" and "Three" start with an empty map, so the edits
            // of all profiles meet both a listed and an unlisted display.
            if (index == 0) profile.displayConfigurations = {{kStudioDisplay, studioConfiguration()}};
            store.saveProfile(profile);
        }
        // Without this step an edit's date would equal the stored one, and the checks of
        // modifiedAt could not tell an edited profile from an untouched one.
        time.setWallTime(kEditsStart + 10s);
    }

    // Holds more than the offset, so that a whole comparison shows whether an edit of the spacing
    // kept the other fields.
    static DisplayZelBarConfiguration studioConfiguration() {
        DisplayZelBarConfiguration configuration;
        configuration.useZelBar = true;
        configuration.gridColumns = 7;
        configuration.itemSpacingOffset = -2;
        return configuration;
    }
    // Returns the texts in a fixed order: the three profiles at 0 to 2 in the order of kEditedIDs,
    // then the manifest at 3. Tests index and slice the result by these positions. Each profile
    // file has to exist and be readable when this is called.
    std::vector<std::string> storedFiles() const {
        std::vector<std::string> texts;
        for (const UUID& id : kEditedIDs) texts.push_back(test::readFile(store.profileFile(id)));
        texts.push_back(test::readFile(store.manifestFile()));
        return texts;
    }

    // Declared before the store because the store's path is built from it; members are destroyed
    // in reverse, so the folder also outlives the store.
    test::TemporaryFolder temporary{"ProfileStoredEditsTest"};
    test::CategoryLogLines logged{"ProfileManager"};
    ProfileManager store{temporary.path() / "Profiles"};
};

// A section sort of the active profile: what its saved order and item order hold afterwards.
TEST_F(ProfileStoredEditsTest, ASectionSortFollowsIntoTheActiveProfilesOrders) {
    struct Case {
        const char* description;
        std::optional<SectionOrder> itemOrder;
        SectionOrder expectedItemOrder;
    };
    // The sort under test swaps b:B and c:C in "hidden"; "visible" is there to show that the other
    // section's list stays.
    const SectionOrder saved = {{"visible", {"a:A"}}, {"hidden", {"b:B", "c:C"}}};
    const std::vector<Case> cases = {
        {"without an item order, it is made from the new saved order", std::nullopt,
         {{"visible", {"a:A"}}, {"hidden", {"c:C", "b:B"}}}},
        {"with one, only its hidden list changes", SectionOrder{{"visible", {"x:X"}}, {"hidden", {"b:B"}}},
         {{"visible", {"x:X"}}, {"hidden", {"c:C", "b:B"}}}},
    };
    // Both cases reuse profile "One", so each round writes its own orders over what the previous
    // sort left before it sorts again.
    for (const Case& sortCase : cases) {
        SCOPED_TRACE(sortCase.description);
        Profile one = store.loadProfile(kEditedIDs[0]);
        one.menuBarLayout.savedSectionOrder = saved;
        one.menuBarLayout.itemOrder = sortCase.itemOrder;
        // Names only b:B although c:C is hidden too. The map is expected back unchanged, so a sort
        // that filled it in from the new order would fail here.
        one.menuBarLayout.itemSectionMap = std::map<std::string, std::string>{{"b:B", "hidden"}};
        store.saveProfile(one);
        store.activeProfileID.set(kEditedIDs[0]);

        EXPECT_TRUE(store.updateActiveProfileSectionOrder("hidden", {"c:C", "b:B"}));
        const Profile sorted = store.loadProfile(kEditedIDs[0]);
        EXPECT_EQ(sorted.menuBarLayout.savedSectionOrder, (SectionOrder{{"visible", {"a:A"}}, {"hidden", {"c:C", "b:B"}}}));
        EXPECT_EQ(sorted.menuBarLayout.itemOrder, sortCase.expectedItemOrder);
        EXPECT_EQ(sorted.menuBarLayout.itemSectionMap, (std::map<std::string, std::string>{{"b:B", "hidden"}}));
        EXPECT_EQ(sorted.modifiedAt, kEditsStart + 10s);
        // The date is kept twice, in the profile's file and in its manifest entry, and a sort has
        // to move both.
        EXPECT_EQ(store.profiles.get()[0].modifiedAt, kEditsStart + 10s);
    }
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
}

TEST_F(ProfileStoredEditsTest, ASectionSortWithoutActiveProfileIsRefusedSilentlyAndAnUnreadableOneWithALog) {
    const std::vector<std::string> before = storedFiles();
    // The fixture never sets an active profile, so the first call has nothing to sort: it returns
    // false and logs no line.
    EXPECT_FALSE(store.updateActiveProfileSectionOrder("hidden", {"c:C"}));
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());

    store.activeProfileID.set(kEditedIDs[1]);
    // Valid JSON with a number where the name's text belongs, so the file can be read but not
    // decoded. The logged message begins with the field at fault.
    test::writeFile(store.profileFile(kEditedIDs[1]), R"({"name": 3})");
    EXPECT_FALSE(store.updateActiveProfileSectionOrder("hidden", {"c:C"}));
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre(StartsWith("ERROR updateActiveProfileSectionOrder failed: name")));
    EXPECT_EQ(test::readFile(store.profileFile(kEditedIDs[0])), before[0]);
}

TEST_F(ProfileStoredEditsTest, ASpacingOffsetIsClampedAndSetInEveryProfileWithOneTime) {
    struct Case {
        double offset;
        double stored;
    };
    // The offset is limited to -16 to 16: 20 is stored as 16, -30 as -16, and 3.5 lies inside the
    // range and is stored unrounded.
    for (const Case& offsetCase : {Case{20, 16}, Case{-30, -16}, Case{3.5, 3.5}}) {
        SCOPED_TRACE(offsetCase.offset);
        store.setSpacingOffsetInAllProfiles(kStudioDisplay, offsetCase.offset);
        for (const UUID& id : kEditedIDs) {
            const Profile profile = store.loadProfile(id);
            EXPECT_EQ(profile.displayConfigurations.at(kStudioDisplay).itemSpacingOffset, offsetCase.stored);
            EXPECT_EQ(profile.modifiedAt, kEditsStart + 10s);
        }
    }
    // The loop ended with 3.5, so "One" should hold its original studio settings with only the
    // offset replaced: gridColumns is still 7 and useZelBar still true.
    DisplayZelBarConfiguration studio = studioConfiguration();
    studio.itemSpacingOffset = 3.5;
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations.at(kStudioDisplay), studio);
    // A profile that did not list the display gets an entry made of built-in values plus the
    // offset, and no other entry.
    DisplayZelBarConfiguration added;
    added.itemSpacingOffset = 3.5;
    EXPECT_EQ(store.loadProfile(kEditedIDs[1]).displayConfigurations,
              (DisplayConfigurations{{kStudioDisplay, added}}));
    // Pins the built-in column count at 4, which differs from the 7 of "One"; the comparison above
    // therefore also shows that the new entry was not copied from that profile.
    EXPECT_EQ(added.gridColumns, 4);
    // Decodes the manifest from disk instead of asking the store, so the dates are checked as
    // written and not just as held in memory.
    for (const ProfileMetadata& entry : ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries) {
        EXPECT_EQ(entry.modifiedAt, kEditsStart + 10s);
    }
}

TEST_F(ProfileStoredEditsTest, AGlobalConfigurationReplacesListedDisplaysOnlyWhenAsked) {
    DisplayZelBarConfiguration global;
    global.alwaysShowHiddenItems = true;
    global.itemSpacingOffset = 5;
    // With false, the global configuration is stored in the profiles while a display that has its
    // own settings keeps them.
    store.applyGlobalDisplayConfigurationToAllProfiles(global, false);
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations.at(kStudioDisplay), studioConfiguration());
    EXPECT_EQ(store.loadProfile(kEditedIDs[2]).globalDisplayConfiguration, global);

    // With true, each listed display takes the global values, but no display is added: the empty
    // map of "Two" stays empty.
    store.applyGlobalDisplayConfigurationToAllProfiles(global, true);
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations, (DisplayConfigurations{{kStudioDisplay, global}}));
    EXPECT_THAT(store.loadProfile(kEditedIDs[1]).displayConfigurations, IsEmpty());
}

// Every file is read before any is written: one unreadable profile among three changes nothing.
TEST_F(ProfileStoredEditsTest, AnUnreadableProfileAmongThreeStopsTheEditsOfAllBeforeAnyWrite) {
    test::writeFile(store.profileFile(kEditedIDs[1]), "{\"hotkeys\": []}");
    // Taken after the file was spoiled, so a difference later on can only come from the edits. It
    // is the second of three, which means a store that wrote as it read would already have changed
    // "One".
    const std::vector<std::string> before = storedFiles();
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    // No stored profile lists the side display, so even one written offset would show up as a new
    // entry in a file's text.
    const std::vector<std::function<void()>> edits = {
        [&] { store.setSpacingOffsetInAllProfiles(kSideDisplay, 2); },
        [&] { store.applyGlobalDisplayConfigurationToAllProfiles({}, true); },
    };
    for (const auto& edit : edits) {
        EXPECT_THROW(edit(), ProfileDecodingError);
        EXPECT_EQ(storedFiles(), before);
        EXPECT_EQ(store.profiles.get(), listed);
    }
}

// A write that fails part-way, at the second of three profiles: the first stays written, the others and the
// manifest's dates stay as they were, and the failure goes to the caller. The second file leads to one whose name
// leaves no room for the temporary file of its replacement, so that reading it works and only writing it fails.
TEST_F(ProfileStoredEditsTest, AWriteFailingAtTheSecondProfileKeepsTheFirstWrittenAndTheRestAsTheyWere) {
    const std::filesystem::path elsewhere = temporary.path() / "Elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The name is 250 characters long, 245 plus ".json". That fits the usual limit of 255 for one
    // file name, but leaves only five for anything a temporary name adds.
    const std::filesystem::path longNamed = elsewhere / (std::string(245, 'p') + ".json");
    const std::filesystem::path second = store.profileFile(kEditedIDs[1]);
    std::filesystem::rename(second, longNamed);
    // The store keeps using its usual path and reaches the long-named file through the link, so
    // loading "Two" still succeeds.
    std::filesystem::create_symlink(longNamed, second);
    const std::vector<ProfileMetadata> listed = store.profiles.get();
    struct Case {
        const char* description;
        std::function<void()> edit;
        // Tells from the loaded first profile whether this edit reached it; a changed text alone
        // could be just the new date.
        std::function<bool(const Profile&)> edited;
    };
    const std::vector<Case> cases = {
        {"a spacing offset", [&] { store.setSpacingOffsetInAllProfiles(kSideDisplay, 2); },
         [](const Profile& one) {
             return one.displayConfigurations.contains(kSideDisplay) &&
                    one.displayConfigurations.at(kSideDisplay).itemSpacingOffset == 2;
         }},
        {"the global configuration", [&] { store.applyGlobalDisplayConfigurationToAllProfiles({}, true); },
         [](const Profile& one) {
             // all_of is true for an empty range, so without this check a profile that had lost
             // its displays would pass as edited.
             return !one.displayConfigurations.empty() &&
                    std::ranges::all_of(one.displayConfigurations, [](const auto& listed) {
                        return listed.second == DisplayZelBarConfiguration{};
                    });
         }},
    };
    for (const Case& editCase : cases) {
        SCOPED_TRACE(editCase.description);
        const std::vector<std::string> before = storedFiles();
        // Moves on a second per case, to 11 s and then 12 s after the start, so the date in "One"
        // belongs to this edit and not to the one before.
        time.setWallTime(time.wallNow() + 1s);
        EXPECT_THROW(editCase.edit(), std::system_error);
        const std::vector<std::string> after = storedFiles();
        EXPECT_NE(after[0], before[0]);
        const Profile one = store.loadProfile(kEditedIDs[0]);
        EXPECT_TRUE(editCase.edited(one));
        EXPECT_EQ(one.modifiedAt, WallClock::now());
        // Skips index 0, the profile that was written, and compares the other two profiles and the
        // manifest.
        EXPECT_EQ((std::vector(after.begin() + 1, after.end())), (std::vector(before.begin() + 1, before.end())))
            << "the second, the third and the manifest";
        // Replacing the link itself by a regular file would have avoided the long name; the link
        // must survive the attempt.
        EXPECT_TRUE(std::filesystem::is_symlink(second));
        EXPECT_EQ(store.profiles.get(), listed) << "the manifest's dates untouched";
        // The one entry is the long-named file itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1) << "no temporary left";
    }
}

// Saving and loading a profile's hooks: what the file's "automation" holds afterwards.
TEST_F(ProfileStoredEditsTest, SavingAHookChangesOnlyItsPhaseAndNoHooksLeaveNoAutomation) {
    const HookScript pre{"/Users/me/pre.sh", 5, true};
    const HookScript post{"/Users/me/post.sh", 9, false};
    struct Case {
        const char* description;
        std::optional<ProfileAutomation> stored;
        std::optional<HookScript> saved;
        // Names the side that is replaced. The other side of the stored automation has to come
        // through unchanged, and a missing script removes the named side.
        HookPhase phase;
        std::optional<ProfileAutomation> expected;
    };
    const std::vector<Case> cases = {
        {"a pre hook into a profile without hooks", std::nullopt, pre, HookPhase::pre, ProfileAutomation{pre, {}}},
        {"a post hook beside the pre hook", ProfileAutomation{pre, {}}, post, HookPhase::post,
         ProfileAutomation{pre, post}},
        {"no post hook beside the pre hook keeps the pre hook", ProfileAutomation{pre, post}, std::nullopt,
         HookPhase::post, ProfileAutomation{pre, {}}},
        {"no post hook and no pre hook leave no automation", ProfileAutomation{{}, post}, std::nullopt,
         HookPhase::post, std::nullopt},
    };
    for (const Case& hookCase : cases) {
        SCOPED_TRACE(hookCase.description);
        // Writes the case's starting hooks first, so that no case depends on what the one before
        // it saved.
        Profile two = store.loadProfile(kEditedIDs[1]);
        two.automation = hookCase.stored;
        store.saveProfile(two);
        store.saveAutomation(hookCase.saved, hookCase.phase, kEditedIDs[1]);
        EXPECT_EQ(store.loadProfile(kEditedIDs[1]).automation, hookCase.expected);
        // Looks at the raw text because a loaded profile could not tell a missing key from one
        // stored as null. Once both hooks are gone the key itself must be gone.
        EXPECT_EQ(test::readFile(store.profileFile(kEditedIDs[1])).find("\"automation\"") != std::string::npos,
                  hookCase.expected.has_value());
        EXPECT_EQ(store.loadAutomation(kEditedIDs[1]), hookCase.expected.value_or(ProfileAutomation{}));
    }
    // With the file missing, loading answers with empty hooks, while saving throws: there is no
    // profile to put the hook into. Neither logs a line.
    std::filesystem::remove(store.profileFile(kEditedIDs[2]));
    EXPECT_EQ(store.loadAutomation(kEditedIDs[2]), ProfileAutomation{});
    EXPECT_THROW(store.saveAutomation(pre, HookPhase::pre, kEditedIDs[2]), ProfileReadError);
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell
