/*
 * Checks that three things stay in step: the stored ProfileHotkeys dictionary, the hotkey held for
 * each profile, and the map from hotkey to profile. A rebuild reads the dictionary and makes the
 * hotkeys; changing a hotkey's combination writes the dictionary again. Rebuilds do nothing until
 * the profile manager's performSetup has run, so tests call it themselves. The holder
 * specialisation makes an application state the responder, so a typed key can go all the way to an
 * applied profile.
 */
#include "Vell/App/AppState.h"
#include "Vell/Input/Hotkey.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/Profiles/ProfileApplyFixture.h"
#include "tests/Vell/Profiles/QuietProfiles.h"

#include <gmock/gmock.h>

namespace vell {

namespace test {

// The application state holding what a profile apply acts on: the profile hotkeys answer to it.
template <>
struct ProfileApplyHolder<AppState> {
    // The specialisation must come before the fixture below, which instantiates its base with
    // AppState. The parts are moved into the state, while the defaults are passed as a pointer and
    // have to outlive it.
    static std::shared_ptr<AppState> make(ProfileApplyParts parts, Platform& platform, UserDefaults& defaults) {
        return std::make_shared<AppState>(AppState::Managers{
            .platform = platform,
            .settings = std::move(parts.settings),
            .permissions = nullptr,
            .spacingManager = std::move(parts.spacing),
            .itemManager = std::move(parts.items),
            .profileManager = std::move(parts.profiles),
            .defaults = &defaults,
        });
    }
};

}  // namespace test

namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

const UUID kHotkeyHomeID = *UUID::parse("11111111-2222-3333-4444-555555555555");
const UUID kHotkeyWorkID = *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
// Never given to a profile, so an entry under it counts as one left by a deleted profile.
const UUID kHotkeyGoneID = *UUID::parse("E0000000-0000-4000-8000-0000000000FF");

// The profile hotkeys of profiles "Home" and "Work", with the application state as the hotkeys' responder, set up
// as the application's set-up does it.
class ProfileHotkeyTest : public test::ProfileApplyTestOver<AppState> {
protected:
    // The profile list is set before the profile manager's own set-up, so no hotkeys exist yet
    // when a test body starts.
    ProfileHotkeyTest() {
        settings.hotkeys().performSetup(managers);
        test::storeQuietProfiles(profiles, {{kHotkeyHomeID, "Home"}, {kHotkeyWorkID, "Work"}});
        profiles.setProfiles({{.id = kHotkeyHomeID, .name = "Home"}, {.id = kHotkeyWorkID, .name = "Work"}});
    }

    std::optional<PlistDictionary> stored() { return defaults.dictionaryValue("ProfileHotkeys"); }
    // Throws when the profile has no hotkey, so it is of use only after a rebuild has made them.
    Hotkey& hotkeyOf(const UUID& id) { return *profiles.profileHotkeys.get().at(id); }
};

// What a rebuild keeps of the stored combinations, and what each profile's hotkey is bound to after it.
TEST_F(ProfileHotkeyTest, ARebuildDropsTheEntriesOfDeletedProfilesAndBindsTheOthers) {
    // Decodes to the same combination as kCommandSpace. The blanks let the comparison show that a
    // rebuild keeps the stored bytes as they are.
    const PlistData spaced = test::plistDataOf("[ 49, 8 ]");
    // An absent before or after means that nothing is stored under the key. A single entry that is
    // not data stops the clean-up of the whole dictionary, deleted profiles included, yet Work is
    // still bound from its own entry.
    const struct {
        const char* description;
        std::optional<PlistValue> before;
        std::optional<PlistValue> after;
        std::optional<KeyCombination> work;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"a combination for Work, written as the person's tools write it, kept as it is",
         PlistDictionary{{kHotkeyWorkID.string(), spaced}}, PlistDictionary{{kHotkeyWorkID.string(), spaced}},
         kCommandSpace},
        {"the entry of a deleted profile is dropped",
         PlistDictionary{{kHotkeyWorkID.string(), spaced}, {kHotkeyGoneID.string(), spaced}},
         PlistDictionary{{kHotkeyWorkID.string(), spaced}}, kCommandSpace},
        {"an entry that is no data leaves the dictionary alone",
         PlistDictionary{{kHotkeyWorkID.string(), spaced}, {kHotkeyGoneID.string(), std::string("⌘Space")}},
         PlistDictionary{{kHotkeyWorkID.string(), spaced}, {kHotkeyGoneID.string(), std::string("⌘Space")}},
         kCommandSpace},
        {"data that does not decode stays stored, the hotkey without a combination",
         PlistDictionary{{kHotkeyWorkID.string(), test::plistDataOf("[49]")}},
         PlistDictionary{{kHotkeyWorkID.string(), test::plistDataOf("[49]")}}, std::nullopt},
        {"no dictionary at all is left alone", PlistValue(std::string("none")), PlistValue(std::string("none")),
         std::nullopt},
    };
    // Without this the rebuilds in the loop would make no hotkeys, and hotkeyOf() would throw.
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        if (testCase.before) {
            defaults.set("ProfileHotkeys", *testCase.before);
        } else {
            defaults.remove("ProfileHotkeys");
        }
        profiles.rebuildProfileHotkeys();
        EXPECT_EQ(defaults.value("ProfileHotkeys"), testCase.after);
        EXPECT_EQ(hotkeyOf(kHotkeyWorkID).keyCombination(), testCase.work);
        // A listener exists just when there is a combination, so it shows whether the hotkey is
        // registered.
        EXPECT_EQ(hotkeyOf(kHotkeyWorkID).listener() != nullptr, testCase.work.has_value()) << "registered";
        EXPECT_EQ(hotkeyOf(kHotkeyHomeID).keyCombination(), std::nullopt);
        // Both profiles are in the map after a rebuild, even Home, which has no combination.
        EXPECT_EQ(profiles.hotkeyProfileMap.size(), 2u);
        // The map's keys are the hotkeys' addresses, so the hotkey is looked up afresh after each
        // rebuild.
        EXPECT_EQ(profiles.hotkeyProfileMap.at(&hotkeyOf(kHotkeyWorkID)), kHotkeyWorkID);
        EXPECT_EQ(hotkeyOf(kHotkeyWorkID).action(), HotkeyAction::profileApply);
    }
}

TEST_F(ProfileHotkeyTest, NothingIsRegisteredBeforeTheSetUp) {
    // A rebuild after the set-up would drop this entry, as its profile does not exist; here it has
    // to survive.
    defaults.set("ProfileHotkeys", PlistDictionary{{kHotkeyGoneID.string(), test::plistDataOf("[49,8]")}});
    profiles.rebuildProfileHotkeys();
    EXPECT_TRUE(profiles.profileHotkeys.get().empty());
    EXPECT_TRUE(stored()->contains(kHotkeyGoneID.string())) << "nothing dropped either";
}

TEST_F(ProfileHotkeyTest, RecordingAHotkeyStoresItsCombinationAndPressingItAppliesItsProfile) {
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    // Starts from Home, so that the key press below makes a visible change to Work.
    profiles.activeProfileID.set(kHotkeyHomeID);
    // Empties the log of what the set-up wrote, so that only the apply is compared below.
    logged.sinceLastLook();
    // Holds the hotkey itself, so the pointer stays valid when the list later loses Work.
    const std::shared_ptr<Hotkey> work = profiles.profileHotkeys.get().at(kHotkeyWorkID);

    work->setKeyCombination(kCommandSpace);
    EXPECT_EQ(stored(), (PlistDictionary{{kHotkeyWorkID.string(), encodeKeyCombination(kCommandSpace)}}));
    world.typeKey(kSpace, EventFlags::command);
    settle();
    EXPECT_EQ(profiles.activeProfileID.get(), kHotkeyWorkID);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("DEBUG applyProfile entered: name=Work"));

    // Clearing the last combination leaves an empty dictionary stored and does not remove the key.
    work->setKeyCombination(std::nullopt);
    EXPECT_EQ(stored(), PlistDictionary{});
    EXPECT_FALSE(profiles.hotkeyProfileMap.contains(work.get())) << "a hotkey without combination applies nothing";

    // Setting the list rebuilds by itself, so Work's hotkey goes and Home's alone remains in the
    // map.
    profiles.setProfiles({{.id = kHotkeyHomeID, .name = "Home"}});
    EXPECT_FALSE(profiles.profileHotkeys.get().contains(kHotkeyWorkID)) << "rebuilt with the list";
    EXPECT_EQ(profiles.hotkeyProfileMap.size(), 1u);
}

// The settings pane may hold a hotkey past its time as a profile's: replaced by a rebuild, or left by its
// manager's end, it stores nothing when it changes.
TEST_F(ProfileHotkeyTest, AHotkeyKeptPastItsProfileOrItsManagerStoresNothingWhenItChanges) {
    // A second manager on the same defaults, held in an optional so that the test can end it while
    // the hotkeys live on.
    std::optional<ProfileManager> manager(std::in_place, profilesFolder.path(), &defaults);
    manager->performSetup(managers->profileApplyTargets(), platform);
    manager->setProfiles({{.id = kHotkeyHomeID, .name = "Home"}, {.id = kHotkeyWorkID, .name = "Work"}});
    settle();
    const std::shared_ptr<Hotkey> work = manager->profileHotkeys.get().at(kHotkeyWorkID);
    const std::shared_ptr<Hotkey> home = manager->profileHotkeys.get().at(kHotkeyHomeID);

    // Work leaves the list and the rebuild lets its hotkey go, but the test's pointer keeps it
    // alive.
    manager->setProfiles({{.id = kHotkeyHomeID, .name = "Home"}});
    work->setKeyCombination(kCommandSpace);
    EXPECT_EQ(stored(), std::nullopt) << "replaced by a rebuild";
    EXPECT_FALSE(manager->hotkeyProfileMap.contains(work.get()));

    // Home was still a current hotkey until now, so this covers a change made after the manager
    // itself is gone.
    manager.reset();
    home->setKeyCombination(kCommandSpace);
    EXPECT_EQ(stored(), std::nullopt) << "left by its manager";
}

}  // namespace
}  // namespace vell
