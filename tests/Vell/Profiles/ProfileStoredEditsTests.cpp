#include "Vell/Profiles/ProfileManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
            if (index == 0) profile.displayConfigurations = {{kStudioDisplay, studioConfiguration()}};
            store.saveProfile(profile);
        }
        time.setWallTime(kEditsStart + 10s);
    }

    static DisplayZelBarConfiguration studioConfiguration() {
        DisplayZelBarConfiguration configuration;
        configuration.useZelBar = true;
        configuration.gridColumns = 7;
        configuration.itemSpacingOffset = -2;
        return configuration;
    }
    std::vector<std::string> storedFiles() const {
        std::vector<std::string> texts;
        for (const UUID& id : kEditedIDs) texts.push_back(test::readFile(store.profileFile(id)));
        texts.push_back(test::readFile(store.manifestFile()));
        return texts;
    }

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
    const SectionOrder saved = {{"visible", {"a:A"}}, {"hidden", {"b:B", "c:C"}}};
    const std::vector<Case> cases = {
        {"without an item order, it is made from the new saved order", std::nullopt,
         {{"visible", {"a:A"}}, {"hidden", {"c:C", "b:B"}}}},
        {"with one, only its hidden list changes", SectionOrder{{"visible", {"x:X"}}, {"hidden", {"b:B"}}},
         {{"visible", {"x:X"}}, {"hidden", {"c:C", "b:B"}}}},
    };
    for (const Case& sortCase : cases) {
        SCOPED_TRACE(sortCase.description);
        Profile one = store.loadProfile(kEditedIDs[0]);
        one.menuBarLayout.savedSectionOrder = saved;
        one.menuBarLayout.itemOrder = sortCase.itemOrder;
        one.menuBarLayout.itemSectionMap = std::map<std::string, std::string>{{"b:B", "hidden"}};
        store.saveProfile(one);
        store.activeProfileID.set(kEditedIDs[0]);

        EXPECT_TRUE(store.updateActiveProfileSectionOrder("hidden", {"c:C", "b:B"}));
        const Profile sorted = store.loadProfile(kEditedIDs[0]);
        EXPECT_EQ(sorted.menuBarLayout.savedSectionOrder, (SectionOrder{{"visible", {"a:A"}}, {"hidden", {"c:C", "b:B"}}}));
        EXPECT_EQ(sorted.menuBarLayout.itemOrder, sortCase.expectedItemOrder);
        EXPECT_EQ(sorted.menuBarLayout.itemSectionMap, (std::map<std::string, std::string>{{"b:B", "hidden"}}));
        EXPECT_EQ(sorted.modifiedAt, kEditsStart + 10s);
        EXPECT_EQ(store.profiles.get()[0].modifiedAt, kEditsStart + 10s);
    }
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
}

TEST_F(ProfileStoredEditsTest, ASectionSortWithoutActiveProfileIsRefusedSilentlyAndAnUnreadableOneWithALog) {
    const std::vector<std::string> before = storedFiles();
    EXPECT_FALSE(store.updateActiveProfileSectionOrder("hidden", {"c:C"}));
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());

    store.activeProfileID.set(kEditedIDs[1]);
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
    for (const Case& offsetCase : {Case{20, 16}, Case{-30, -16}, Case{3.5, 3.5}}) {
        SCOPED_TRACE(offsetCase.offset);
        store.setSpacingOffsetInAllProfiles(kStudioDisplay, offsetCase.offset);
        for (const UUID& id : kEditedIDs) {
            const Profile profile = store.loadProfile(id);
            EXPECT_EQ(profile.displayConfigurations.at(kStudioDisplay).itemSpacingOffset, offsetCase.stored);
            EXPECT_EQ(profile.modifiedAt, kEditsStart + 10s);
        }
    }
    DisplayZelBarConfiguration studio = studioConfiguration();
    studio.itemSpacingOffset = 3.5;
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations.at(kStudioDisplay), studio);
    DisplayZelBarConfiguration added;
    added.itemSpacingOffset = 3.5;
    EXPECT_EQ(store.loadProfile(kEditedIDs[1]).displayConfigurations,
              (DisplayConfigurations{{kStudioDisplay, added}}));
    EXPECT_EQ(added.gridColumns, 4);
    for (const ProfileMetadata& entry : ProfileDecoder().decodeManifest(test::readFile(store.manifestFile())).entries) {
        EXPECT_EQ(entry.modifiedAt, kEditsStart + 10s);
    }
}

TEST_F(ProfileStoredEditsTest, AGlobalConfigurationReplacesListedDisplaysOnlyWhenAsked) {
    DisplayZelBarConfiguration global;
    global.alwaysShowHiddenItems = true;
    global.itemSpacingOffset = 5;
    store.applyGlobalDisplayConfigurationToAllProfiles(global, false);
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations.at(kStudioDisplay), studioConfiguration());
    EXPECT_EQ(store.loadProfile(kEditedIDs[2]).globalDisplayConfiguration, global);

    store.applyGlobalDisplayConfigurationToAllProfiles(global, true);
    EXPECT_EQ(store.loadProfile(kEditedIDs[0]).displayConfigurations, (DisplayConfigurations{{kStudioDisplay, global}}));
    EXPECT_THAT(store.loadProfile(kEditedIDs[1]).displayConfigurations, IsEmpty());
}

// Every file is read before any is written: one unreadable profile among three changes nothing.
TEST_F(ProfileStoredEditsTest, AnUnreadableProfileAmongThreeStopsTheEditsOfAllBeforeAnyWrite) {
    test::writeFile(store.profileFile(kEditedIDs[1]), "{\"hotkeys\": []}");
    const std::vector<std::string> before = storedFiles();
    const std::vector<ProfileMetadata> listed = store.profiles.get();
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

// Saving and loading a profile's hooks: what the file's "automation" holds afterwards.
TEST_F(ProfileStoredEditsTest, SavingAHookChangesOnlyItsPhaseAndNoHooksLeaveNoAutomation) {
    const HookScript pre{"/Users/me/pre.sh", 5, true};
    const HookScript post{"/Users/me/post.sh", 9, false};
    struct Case {
        const char* description;
        std::optional<ProfileAutomation> stored;
        std::optional<HookScript> saved;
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
        Profile two = store.loadProfile(kEditedIDs[1]);
        two.automation = hookCase.stored;
        store.saveProfile(two);
        store.saveAutomation(hookCase.saved, hookCase.phase, kEditedIDs[1]);
        EXPECT_EQ(store.loadProfile(kEditedIDs[1]).automation, hookCase.expected);
        EXPECT_EQ(test::readFile(store.profileFile(kEditedIDs[1])).find("\"automation\"") != std::string::npos,
                  hookCase.expected.has_value());
        EXPECT_EQ(store.loadAutomation(kEditedIDs[1]), hookCase.expected.value_or(ProfileAutomation{}));
    }
    std::filesystem::remove(store.profileFile(kEditedIDs[2]));
    EXPECT_EQ(store.loadAutomation(kEditedIDs[2]), ProfileAutomation{});
    EXPECT_THROW(store.saveAutomation(pre, HookPhase::pre, kEditedIDs[2]), ProfileReadError);
    EXPECT_THAT(logged.sinceLastLook(), IsEmpty());
}

}  // namespace
}  // namespace vell
