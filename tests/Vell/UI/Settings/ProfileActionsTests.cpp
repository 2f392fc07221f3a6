/*
 * Exercises what a person can do with stored profiles: duplicate, update, save, export, import and
 * tie them to displays or Spaces. Each test stores profiles through the fixture, calls the model
 * and reads the outcome from the manager's list, the profile files or the model's error state. The
 * file panels are replaced by exportAnswer and importAnswer, which a test sets before the call
 * they answer. An import runs as a task and needs settle() before its result can be read, while
 * export results are read straight after the call. Where profiles.applies is checked, it must be
 * empty, as these actions apply no layout.
 */
#include "Platform/Coding/Json.h"
#include "Vell/Profiles/ProfileDecoder.h"
#include "tests/Vell/UI/Settings/ProfilesPaneFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::ProfileSettingsPaneModelTest;
using namespace std::chrono_literals;

using ProfileActionsTest = ProfileSettingsPaneModelTest;

TEST_F(ProfileActionsTest, NamesAndMessagesAsThePersonReadsThem) {
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& check : {Case{"Home/Office", "Home-Office.json"}, Case{"a/b/c", "a-b-c.json"},
                              Case{"Desk", "Desk.json"}}) {
        // A slash in a file name would be read as a folder separator, so each one becomes a
        // hyphen, not just the first: "a/b/c" gives "a-b-c.json".
        EXPECT_EQ(ProfileSettingsPaneModel::exportFileName(check.name), check.file);
    }
    const UUID work = store("Work");
    model->duplicate(work);
    // A copy goes to the end of the list, so back() is the "Work Copy" just made. Copying it adds
    // the suffix a second time instead of counting copies.
    model->duplicate(profiles.profiles.get().back().id);
    EXPECT_EQ(names(), (std::vector<std::string>{"Work", "Work Copy", "Work Copy Copy"}));
    EXPECT_EQ(profiles.activeProfileID.get(), std::nullopt) << "the active profile does not change";
    EXPECT_EQ(entry(profiles.profiles.get().back().id).associatedDisplayUUID, std::nullopt);

    ProfileMetadata tied = entry(work);
    // The label is worked out from the entry passed in, so this edits a local copy and leaves the
    // manager's list alone. A key without a name falls back to the plain word "Space".
    tied.associatedSpaceKey = "space-9";
    tied.associatedSpaceName = std::nullopt;
    EXPECT_EQ(ProfileSettingsPaneModel::spaceAssignmentLabel(tied), "Space");
    tied.associatedSpaceName = "Desktop 2";
    EXPECT_EQ(ProfileSettingsPaneModel::spaceAssignmentLabel(tied), "Desktop 2");

    // Work is the first entry, so erasing begin() takes it off the list while its file stays on
    // disk. The copy is named after the list entry, and with none to read the name falls back to
    // "Profile".
    std::vector<ProfileMetadata> withoutWork = profiles.profiles.get();
    withoutWork.erase(withoutWork.begin());
    profiles.setProfiles(withoutWork);
    model->duplicate(work);
    EXPECT_EQ(names().back(), "Profile Copy") << "a profile that has left the list, its file still there";
}

TEST_F(ProfileActionsTest, UpdatingTheConfigurationKeepsTheStoredLayoutAndCountsTheProfilesThatFailed) {
    // The layout holds a recognisable item, so a layout captured anew during the update would not
    // compare equal to it.
    const MenuBarLayoutSnapshot stored{.savedSectionOrder = {{"hidden", {"com.example.app:Stored"}}}};
    const UUID desk = store("Desk", stored);
    const UUID missing = store("Missing", stored);
    const UUID home = store("Home", stored);
    managers->settings().general().showOnHover.set(true);
    // Moves the clock an hour past the moment of storing, so a modifiedAt equal to the present
    // shows that the update set it.
    time.advance(1h);

    model->updateProfile(desk, ProfileUpdateMode::configurationOnly);
    Profile updated = profiles.loadProfile(desk);
    EXPECT_TRUE(updated.generalSettings.showOnHover);
    EXPECT_EQ(updated.menuBarLayout.savedSectionOrder, stored.savedSectionOrder) << "the layout stays";
    EXPECT_EQ(entry(desk).modifiedAt, WallClock::now());

    // Missing lies between Desk and Home in the list. Removing its file therefore shows that the
    // run goes on past a failure: Desk and Home are rewritten and one failure is counted.
    std::filesystem::remove(profiles.profileFile(missing));
    managers->settings().general().showOnHover.set(false);
    model->updateConfigurationOnAllProfiles();
    EXPECT_FALSE(profiles.loadProfile(desk).generalSettings.showOnHover) << "the entry before the failure";
    EXPECT_FALSE(profiles.loadProfile(home).generalSettings.showOnHover) << "and the one after it";
    EXPECT_TRUE(model->showingError());
    EXPECT_EQ(model->errorMessage(), "Failed to update configuration on [1 profiles].");
    model->dismissError();

    // A single update reports its failure through the same error state as the run over all
    // profiles. That is why the earlier error is dismissed first: otherwise this check would pass
    // on the old one.
    model->updateProfile(missing, ProfileUpdateMode::configurationOnly);
    EXPECT_TRUE(model->showingError()) << "one profile that does not read";
    model->dismissError();
    std::filesystem::remove(profiles.profileFile(desk));
    std::filesystem::remove(profiles.profileFile(home));
    // An empty list has nothing to update and so nothing that can fail, which must end without an
    // error and not with a count of zero.
    profiles.setProfiles({});
    model->updateConfigurationOnAllProfiles();
    EXPECT_FALSE(model->showingError()) << "nothing shown when every profile was updated";
    EXPECT_TRUE(profiles.applies.empty()) << "nothing applied again";
}

TEST_F(ProfileActionsTest, SaveCurrentMakesTheNewProfileActiveWithoutApplyingItAndEmptiesTheField) {
    const UUID desk = store("Desk");
    profiles.activeProfileID.set(desk);
    // saveCurrent() is called although canSaveCurrent() is false. The names compared after the
    // loop show that it refuses a blank name by itself and does not depend on a disabled button.
    for (const char* blank : {"", "  ", "\t "}) {
        model->setNewProfileName(blank);
        EXPECT_FALSE(model->canSaveCurrent()) << '"' << blank << '"';
        model->saveCurrent();
    }
    EXPECT_EQ(names(), std::vector<std::string>{"Desk"});

    // The name is trimmed on both sides before it is stored, so "  Travel\t" ends up as "Travel".
    model->setNewProfileName("  Travel\t");
    EXPECT_TRUE(model->canSaveCurrent());
    model->saveCurrent();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Travel"}));
    // The new profile describes what is already in force, so it can become the active one with no
    // apply.
    EXPECT_EQ(profiles.activeProfileID.get(), profiles.profiles.get().back().id);
    EXPECT_EQ(model->newProfileName(), "");
    EXPECT_TRUE(profiles.applies.empty());
    EXPECT_TRUE(std::filesystem::exists(profiles.profileFile(profiles.profiles.get().back().id)));

    // Kept for the comparison at the end: a save that fails must leave the active mark where it
    // was.
    const std::optional<UUID> active = profiles.activeProfileID.get();
    // A file where the profiles folder should be: no profile file can be written.
    std::filesystem::rename(profiles.profilesDirectory(), folder.path() / "aside");
    // The rename has to come first, since a plain file can take this path only once the folder has
    // left it.
    test::writeFile(profiles.profilesDirectory(), "in the way");
    model->setNewProfileName("Blocked");
    model->saveCurrent();
    EXPECT_TRUE(model->showingError());
    EXPECT_EQ(model->newProfileName(), "Blocked") << "the typed name stays";
    EXPECT_EQ(profiles.activeProfileID.get(), active);
}

TEST_F(ProfileActionsTest, CancelledPanelsAreSilentAndExportsWriteWhatThePersonChose) {
    const UUID home = store("Home/Office");
    // Neither answer has been set yet, which stands for a cancelled panel. Both exports still note
    // the name they suggested, which is how the order and the spelling of the suggestions can be
    // checked.
    model->exportProfile(entry(home));
    model->importProfiles();
    model->exportAllProfiles();
    EXPECT_THAT(exportSuggestions, ElementsAre("Home-Office.json", "Vell Profiles.json"));
    EXPECT_FALSE(model->showingError());
    EXPECT_EQ(names(), std::vector<std::string>{"Home/Office"});

    exportAnswer = folder.path() / "one.json";
    model->exportProfile(entry(home));
    // Exporting one profile writes a bundle with a single entry, so one decoder reads both kinds
    // of export. The name inside keeps its slash; only the suggested file name has it replaced.
    EXPECT_EQ(ProfileDecoder().decodeExportBundle(test::readFile(*exportAnswer)).entries.at(0).profile.name,
              "Home/Office");
    exportAnswer = folder.path() / "all.json";
    model->exportAllProfiles();
    EXPECT_EQ(ProfileDecoder().decodeExportBundle(test::readFile(*exportAnswer)).entries.size(), 1u);
    EXPECT_FALSE(model->showingError());

    // The parent of x.json is itself a plain file, so the write fails on the path alone, whatever
    // the permissions are.
    exportAnswer = folder.path() / "missing-folder-file" / "x.json";
    test::writeFile(folder.path() / "missing-folder-file", "a file where the folder would be");
    model->exportAllProfiles();
    EXPECT_TRUE(model->showingError()) << "a write that fails";
}

TEST_F(ProfileActionsTest, ExportingAllSaysHowManyProfilesTheWrittenFileLacks) {
    store("Desk");
    const UUID damaged = store("Damaged");
    const UUID missing = store("Missing");
    // The two failures differ: one file is there but does not read, the other is gone. Both count,
    // which makes the 2 in the message, and neither keeps Desk from being written.
    damage(damaged);
    std::filesystem::remove(profiles.profileFile(missing));
    exportAnswer = folder.path() / "backup.json";
    model->exportAllProfiles();
    const ProfileExportBundle written = ProfileDecoder().decodeExportBundle(test::readFile(*exportAnswer));
    // This is an ASSERT because the next line indexes the first entry.
    ASSERT_EQ(written.entries.size(), 1u) << "the file is written with what reads";
    EXPECT_EQ(written.entries[0].profile.name, "Desk");
    EXPECT_TRUE(model->showingError());
    EXPECT_EQ(model->errorMessage(), "Failed to export [2 profiles].");
}

TEST_F(ProfileActionsTest, AnImportAddsNewProfilesThatTakeTheirAssociationsAndAFailureShowsTheManagersError) {
    const UUID desk = store("Desk");
    // Desk holds the display to begin with, so the first import has a tie to take over. A display
    // belongs to one profile at a time, the last to claim it.
    profiles.setDisplayAssociation("DISPLAY-1", "Studio", desk);
    const std::filesystem::path bundle = folder.path() / "import.json";
    // The hook is enabled in the bundle, so finding it disabled at the end shows that the import
    // switched it off.
    test::writeFile(bundle, R"({"version": 1, "entries": [{"profile": {"name": "Studio Desk", "automation":
        {"preHook": {"isEnabled": true, "path": "/tmp/pre.sh", "timeoutSeconds": 10}}},
        "associatedDisplayUUID": "DISPLAY-1", "associatedDisplayName": "Studio"}]})");
    importAnswer = bundle;
    model->importProfiles();
    // This call comes before settle() has let the first import finish. It is dropped and not
    // queued, so settling yields one "Studio Desk" and not two.
    model->importProfiles();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Studio Desk"})) << "no second import while one runs";
    // With the first import over, the same file may be imported again. It becomes a further
    // profile with an id of its own, as names need not be unique.
    model->importProfiles();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Studio Desk", "Studio Desk"}));
    const std::vector<ProfileMetadata> entries = profiles.profiles.get();
    EXPECT_NE(entries[1].id, entries[2].id);
    EXPECT_EQ(entries[0].associatedDisplayUUID, std::nullopt) << "taken from the profile that had it";
    EXPECT_EQ(entries[1].associatedDisplayUUID, std::nullopt) << "and from the first import by the second";
    EXPECT_EQ(entries[2].associatedDisplayUUID, "DISPLAY-1");
    // The hook itself survives the import and can be read back; its isEnabled flag is what
    // changes.
    EXPECT_FALSE(profiles.loadProfile(entries[2].id).automation->preHook->isEnabled) << "hooks arrive off";

    // This is well-formed JSON of the wrong shape, with a number where the list of entries
    // belongs. The error shows and the three profiles stay as they were.
    test::writeFile(bundle, "{\"version\": 1, \"entries\": 3}");
    model->importProfiles();
    settle();
    EXPECT_TRUE(model->showingError());
    EXPECT_EQ(profiles.profiles.get().size(), 3u);
}

TEST_F(ProfileActionsTest, TheDisplayListHasTheConnectedScreensThenTheDisconnectedDisplaysProfilesName) {
    const UUID desk = store("Desk");
    const UUID home = store("Home");
    const std::string builtInUUID = bridging.getDisplayUUID(builtIn)->string();
    // GONE-1 is remembered here with a notch. Its row takes the notch from this record but its
    // name from the profile, "Studio Display" and not "Old". GONE-2 has no record and no name in
    // its profile, so it shows no notch and its UUID as the name.
    managers->settings().displaySettings().setKnownDisplays({{"GONE-1", {.name = "Old", .hasNotch = true}}});
    profiles.setDisplayAssociation("GONE-1", "Studio Display", desk);
    // Written straight into the list, since assigning through the model leaves a display with one
    // profile only. Desk and Home both name GONE-1 here, and a third entry names GONE-2.
    std::vector<ProfileMetadata> entries = profiles.profiles.get();
    entries[1].associatedDisplayUUID = "GONE-1";
    entries[1].associatedDisplayName = "Again";
    entries.push_back(entries[1]);
    entries.back().id = UUID::random();
    entries.back().associatedDisplayUUID = "GONE-2";
    entries.back().associatedDisplayName = std::nullopt;
    profiles.setProfiles(entries);

    using DisplayInfo = ProfileSettingsPaneModel::DisplayInfo;
    // GONE-1 gets one row although two profiles name it, and the first of them supplies the name.
    // "Again", from Home, is not used.
    EXPECT_THAT(model->displays(), ElementsAre(DisplayInfo{builtInUUID, screenOf(builtIn).localizedName, true, true},
                                               DisplayInfo{"GONE-1", "Studio Display", true, false},
                                               DisplayInfo{"GONE-2", "GONE-2", false, false}));
    EXPECT_EQ(model->displaySelection("GONE-1"), desk.string()) << "the first profile that names it";
    EXPECT_EQ(model->displaySelection(builtInUUID), "");

    // A disconnected display is listed as long as some profile names it. For its row to go, both
    // Desk and Home must lose GONE-1, not just the profile shown as selected.
    model->selectDisplayProfile(model->displays()[1], "not a profile");
    EXPECT_THAT(model->displays(), ElementsAre(DisplayInfo{builtInUUID, screenOf(builtIn).localizedName, true, true},
                                               DisplayInfo{"GONE-2", "GONE-2", false, false}))
        << "a value that is no profile unties the unplugged display as None does, and it leaves the list";

    model->selectDisplayProfile(model->displays()[0], home.string());
    EXPECT_EQ(entry(home).associatedDisplayUUID, builtInUUID);
    EXPECT_EQ(entry(home).associatedDisplayName, screenOf(builtIn).localizedName);
    model->selectDisplayProfile(model->displays()[0], desk.string());
    EXPECT_EQ(entry(home).associatedDisplayUUID, std::nullopt) << "moved to the other profile";
    EXPECT_EQ(entry(desk).associatedDisplayUUID, builtInUUID);

    // Tying a profile to a display that is connected at that moment neither activates nor applies
    // it.
    EXPECT_EQ(profiles.activeProfileID.get(), std::nullopt);
    EXPECT_TRUE(profiles.applies.empty());
}

TEST_F(ProfileActionsTest, TheActiveSpaceIsAssignedByItsKeyWithTheLabelOfThatMomentAndRemovedOneProfileAtATime) {
    const UUID desk = store("Desk");
    const UUID home = store("Home");
    // The built-in display has one Space already, so this one is labelled "Desktop 2". The model
    // hears of the switch during settle().
    const SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    world.switchSpace(builtIn, second);
    settle();
    const std::optional<ManagedSpace> space = model->activeManagedSpace();
    ASSERT_TRUE(space);
    EXPECT_EQ(model->activeSpaceLabel(), "Desktop 2");

    model->selectSpaceProfile("");
    EXPECT_TRUE(model->spaceAssignments().empty()) << "None with no profile assigned does nothing";
    // The Space is given to Home and then to Desk with nothing cleared in between. The second
    // choice has to take it from Home, or two assignments would be listed.
    model->selectSpaceProfile(home.string());
    model->selectSpaceProfile(desk.string());
    EXPECT_EQ(model->spaceSelection(), desk.string());
    ASSERT_EQ(model->spaceAssignments().size(), 1u) << "the Space moved to the other profile";
    EXPECT_EQ(entry(desk).associatedSpaceKey, space->persistentKey);
    EXPECT_EQ(entry(desk).associatedSpaceName, "Desktop 2");

    // Home gets a Space that is not the active one, so that choosing None has an assignment it
    // must leave alone.
    std::vector<ProfileMetadata> entries = profiles.profiles.get();
    entries[1].associatedSpaceKey = "elsewhere";
    profiles.setProfiles(entries);
    model->selectSpaceProfile("");
    EXPECT_EQ(entry(desk).associatedSpaceKey, std::nullopt);
    EXPECT_EQ(entry(home).associatedSpaceKey, "elsewhere") << "only the active Space's profile is cleared";
    // This removal goes by the profile's id and not by the active Space, so it also reaches a
    // Space the person is not on.
    model->removeSpaceAssignment(home);
    EXPECT_TRUE(model->spaceAssignments().empty());
    EXPECT_EQ(profiles.activeProfileID.get(), std::nullopt);
    EXPECT_TRUE(profiles.applies.empty());

    model->openFocusSettings();
    EXPECT_THAT(world.openedURLs(), ::testing::Contains(::testing::Field(
                                        &sim::World::OpenedURL::url, "x-apple.systempreferences:com.apple.Focus-Settings.extension")));
}

}  // namespace
}  // namespace vell
