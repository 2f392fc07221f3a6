/*
 * Checks the parts of the pane's model that take time or keep state between calls: applying,
 * previewing, renaming, deleting and following the active Space. The clock is virtual, so a test
 * moves it with advance() and then calls settle() to let the waiting tasks go on. The fixture's
 * manager records each apply, which shows whether a request was carried out or refused. Failures
 * appear in showingError() and errorMessage(), and dismissError() clears both.
 */
#include "Vell/ItemManager/Layout/ProfileApplyState.h"
#include "tests/Vell/UI/Settings/ProfilesPaneFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using test::ApplyRecordingProfileManager;
using test::ProfileSettingsPaneModelTest;
using namespace std::chrono_literals;

TEST_F(ProfileSettingsPaneModelTest, ApplyMarksTheProfileAtOnceAndHoldsEveryApplyUntilItsLayoutApplyHasEnded) {
    const UUID desk = store("Desk");
    const UUID travel = store("Travel");
    profiles.activeProfileID.set(desk);

    // The flag is set within the call while the work waits for settle(). Without that, a second
    // request made before the task starts could slip in.
    model->apply(travel);
    EXPECT_TRUE(model->isApplying()) << "set before the task runs";
    settle();
    EXPECT_EQ(profiles.activeProfileID.get(), travel);
    EXPECT_THAT(profiles.applies, ElementsAre(ApplyRecordingProfileManager::Apply{"Travel", desk, false}));

    // Refused outright and not queued: once the first apply has ended, no other begins and
    // isApplying() is false.
    model->apply(desk);
    // The layout apply lasts two seconds. One millisecond short of that the flag must still hold,
    // and the last millisecond releases it.
    time.advance(2s - 1ms);
    settle();
    EXPECT_TRUE(model->isApplying()) << "the layout apply still runs";
    EXPECT_EQ(profiles.applies.size(), 1u) << "no second apply meanwhile";
    time.advance(1ms);
    settle();
    EXPECT_FALSE(model->isApplying());

    // No settle() is needed here, since the request is refused inside the call and no task is
    // started.
    model->apply(travel);
    EXPECT_FALSE(model->isApplying()) << "the active profile is not applied again";
}

TEST_F(ProfileSettingsPaneModelTest, TheApplyEndsAsItBeganOnceThePaneHasGone) {
    const UUID travel = store("Travel");
    // A weak pointer watches the model without keeping it alive, so after the reset below only the
    // task can be holding it.
    std::weak_ptr<ProfileSettingsPaneModel> weak = model;
    model->apply(travel);
    model->detachFromView();
    model.reset();
    settle();
    ASSERT_FALSE(weak.expired()) << "the task holds the model";
    EXPECT_EQ(profiles.activeProfileID.get(), travel);
    time.advance(2s);
    settle();
    EXPECT_TRUE(weak.expired()) << "and lets it go once the layout apply has ended";
}

TEST_F(ProfileSettingsPaneModelTest, AProfileFileThatDoesNotReadShowsItsErrorAndChangesNothing) {
    const UUID desk = store("Desk");
    const UUID missing = store("Missing");
    const UUID damaged = store("Damaged");
    // One file is gone and the other does not read, and both go through the same checks. Each step
    // of the loop ends in dismissError(), so an error seen in the next step is a new one.
    std::filesystem::remove(profiles.profileFile(missing));
    damage(damaged);
    profiles.activeProfileID.set(desk);

    for (const UUID& id : {missing, damaged}) {
        model->apply(id);
        settle();
        EXPECT_FALSE(model->isApplying());
        EXPECT_TRUE(model->showingError());
        ASSERT_TRUE(model->errorMessage());
        EXPECT_FALSE(model->errorMessage()->empty());
        EXPECT_EQ(profiles.activeProfileID.get(), desk) << "the mark stays";
        model->dismissError();
        EXPECT_EQ(model->errorMessage(), std::nullopt);
        EXPECT_FALSE(model->showingError());

        model->preview(id);
        EXPECT_EQ(model->previewedProfile(), std::nullopt);
        EXPECT_TRUE(model->showingError());
        model->dismissError();
    }
    EXPECT_TRUE(profiles.applies.empty());
}

TEST_F(ProfileSettingsPaneModelTest, APreviewReadsTheFileAtEachOpeningOneAtATime) {
    const UUID desk = store("Desk");
    const UUID travel = store("Travel");
    model->preview(desk);
    ASSERT_TRUE(model->previewedProfile());
    EXPECT_EQ(model->previewedProfile()->name, "Desk");
    model->preview(travel);
    EXPECT_EQ(model->previewedProfile()->id, travel) << "the second replaces the first";
    model->closePreview();
    EXPECT_EQ(model->previewedProfile(), std::nullopt);

    // The file is changed through the manager, behind the model's back. A model that kept the
    // profile from its last opening would still show "Travel".
    Profile changed = profiles.loadProfile(travel);
    changed.name = "Travel (changed)";
    profiles.saveProfile(changed);
    model->preview(travel);
    EXPECT_EQ(model->previewedProfile()->name, "Travel (changed)") << "read anew";

    managers->settings().displaySettings().setKnownDisplays({{"UUID-1", {.name = "Studio", .hasNotch = false}}});
    EXPECT_EQ(model->previewDisplayNames(), (std::map<std::string, std::string>{{"UUID-1", "Studio"}}));
}

TEST_F(ProfileSettingsPaneModelTest, RenameTrimsBlanksAndTabsKeepsABlankNameAndAlwaysClosesTheEditor) {
    const UUID desk = store("Desk");
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The cases run in order on one profile and build on each other: " \t " is blank once trimmed,
    // so "Home Office" from the first case stays. Line breaks are kept, while the no-break space
    // and the em space go as blanks do.
    for (const Case& check : {Case{"  \tHome Office \t", "Home Office"}, Case{" \t ", "Home Office"},
                              Case{"\nLab\n", "\nLab\n"}, Case{"\u00a0Lab\u2003", "Lab"}}) {
        model->beginRename(entry(desk));
        EXPECT_EQ(model->editingProfileID(), desk);
        model->setEditingName(check.typed);
        model->commitRename();
        EXPECT_EQ(model->editingProfileID(), std::nullopt) << check.typed;
        EXPECT_EQ(entry(desk).name, check.stored) << check.typed;
    }

    // The rename now fails on the file, and the list must not run ahead of it: the entry keeps
    // "Lab" from the last case.
    damage(desk);
    model->beginRename(entry(desk));
    model->setEditingName("Elsewhere");
    model->commitRename();
    EXPECT_EQ(model->editingProfileID(), std::nullopt) << "a failed rename closes the editor too";
    EXPECT_TRUE(model->showingError());
    EXPECT_EQ(entry(desk).name, "Lab");
}

TEST_F(ProfileSettingsPaneModelTest, DeletingTheActiveProfileClearsTheMarkAndCancelsItsLayoutApplyAnotherLeavesBoth) {
    const UUID desk = store("Desk");
    const UUID home = store("Home/Office");
    profiles.activeProfileID.set(desk);

    // requestDelete() only remembers the profile and makes the question available. Nothing is
    // deleted until confirmDelete(), and dismissDelete() drops the request.
    model->requestDelete(home);
    EXPECT_EQ(model->deleteMessage(),
              "Are you sure you want to delete the profile \"Home/Office\"? This cannot be undone.");
    model->dismissDelete();
    EXPECT_EQ(model->profileToDelete(), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"Desk", "Home/Office"}));

    // A task that sleeps for ten seconds stands in for a layout apply under way, so isCancelled()
    // tells whether deleting an inactive profile touched it.
    profiles.layoutTask = startTask(loop, test::sleeping(10s));
    model->requestDelete(home);
    model->confirmDelete();
    EXPECT_EQ(names(), std::vector<std::string>{"Desk"});
    EXPECT_EQ(profiles.activeProfileID.get(), desk);
    EXPECT_FALSE(profiles.layoutTask.isCancelled()) << "a running apply is left alone";

    // Puts the item manager into the state of a running profile layout apply, so that its end
    // after the deletion can be seen.
    manager.profileApplyState().armProfileApplyState(ApplySource::profile, {});
    model->requestDelete(desk);
    model->confirmDelete();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(profiles.activeProfileID.get(), std::nullopt);
    EXPECT_FALSE(manager.profileApplyState().isApplyingProfileLayout())
        << "the item manager's profile layout apply is cancelled";

    // The message is built from the list entry, so a profile no longer listed has none. Confirming
    // must still end quietly.
    model->requestDelete(desk);
    EXPECT_EQ(model->deleteMessage(), std::nullopt) << "the profile has left the list";
    model->confirmDelete();
    EXPECT_FALSE(model->showingError()) << "a file already gone is passed over by the manager";
}

TEST_F(ProfileSettingsPaneModelTest, TheActiveSpaceFollowsTheWorkspaceWhileThePaneIsShown) {
    const SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    // Read before the switch, because its id is needed later to switch back.
    const SpaceInfo first = model->activeSpace();
    world.switchSpace(builtIn, second);
    settle();
    EXPECT_EQ(model->activeSpace().spaceID, second);

    model->detachFromView();
    world.switchSpace(builtIn, first.spaceID);
    settle();
    EXPECT_EQ(model->activeSpace().spaceID, second) << "a pane no longer shown sees no change";
}

}  // namespace
}  // namespace vell
