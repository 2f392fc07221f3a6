/*
 * Checks which profile the manager makes active when the display, the Space or the Focus filter
 * changes, and at start-up. The fixture stores four profiles and ties two of them to the simulated
 * desktop; a test then runs a handler directly, or sends the simulator a change and lets the
 * observers call it. Results are read from the active profile, the last noted display and Space,
 * the Focus flag and the log. These values persist in one manager, so tests with several cases
 * reset them before each event. The last test moves virtual time to the millisecond to pin how
 * long each observer waits.
 */
#include "Platform/Intents/FocusFilters.h"
#include "Simulator/Protocol/CallNames.h"
#include "Vell/Foundation/SpaceInfo.h"
#include "Vell/Profiles/ActiveDesktop.h"
#include "tests/Vell/Profiles/ProfileApplyFixture.h"
#include "tests/Vell/Profiles/QuietProfiles.h"

#include <gmock/gmock.h>

#include <fstream>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;
namespace control = sim::callNames::control;

// Fixed IDs, so that expected log lines and manifest entries can name them.
const UUID kFocusID = *UUID::parse("F0000000-0000-4000-8000-00000000000F");
const UUID kSpaceID = *UUID::parse("50000000-0000-4000-8000-000000000005");
const UUID kDeskID = *UUID::parse("D0000000-0000-4000-8000-00000000000D");
const UUID kOtherID = *UUID::parse("00000000-0000-4000-8000-000000000001");

// Profiles on a simulated MacBook, each stored in its file: "Focus" for the Focus filter, "Space" and "Desk" for
// the active Space's and the active display's associations, "Other" tied to nothing. Applies run their hooks
// through a stand-in that does nothing; every line of the manager but the apply's own is looked at.
class ProfileSwitchingTest : public test::ProfileApplyTest {
protected:
    ProfileSwitchingTest() {
        // Profiles stored below carry the same choice, so applying one does not bring the live
        // setting back.
        settings.displaySettings().setConfirmSpacingRelaunch(false);
        test::storeQuietProfiles(profiles, {{kFocusID, "Focus"}, {kSpaceID, "Space"}, {kDeskID, "Desk"}, {kOtherID, "Other"}});
        associate(true, true);
    }

    // Ties "Space" to the active Space and "Desk" to the active display, or unties them.
    void associate(bool space, bool display) {
        // Builds the whole manifest anew, which drops ties left by an earlier call. The positions
        // matter: 1 is "Space", 2 is "Desk" and 3 is "Other", and tests index the list by them.
        std::vector<ProfileMetadata> entries;
        for (const auto& [id, name] : {std::pair{kFocusID, "Focus"}, {kSpaceID, "Space"}, {kDeskID, "Desk"}, {kOtherID, "Other"}}) {
            entries.push_back({.id = id, .name = name});
        }
        // The key is that of the Space active at this moment; a later switch to another Space does
        // not move the tie.
        if (space) entries[1].associatedSpaceKey = activeSpaceKey(platform.windowServer());
        if (display) entries[2].associatedDisplayUUID = activeMenuBarDisplayUUID(platform.windowServer());
        profiles.setProfiles(std::move(entries));
    }
    // Starts the handler on the main run loop and settles, so the caller can check its effects on
    // the next line.
    void run(Task<void> handler) {
        startTask(RunLoop::main(), std::move(handler)).detach();
        settle();
    }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Gives "none" when no profile is active and "?" when the active ID has no name in the
    // manager, so the two differ in a failure message.
    std::string activeName() {
        const std::optional<UUID> active = profiles.activeProfileID.get();
        return active ? profiles.profileName(*active).value_or("?") : "none";
    }
    // The manager's lines, without those of the applies.
    std::vector<std::string> switchingLines() {
        // Looking also uses the lines up: a second call returns only what was logged in between.
        // Tests call it, or sinceLastLook itself, to discard the lines of their preparation.
        std::vector<std::string> lines = logged.sinceLastLook();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("DEBUG applyProfile entered"); });
        return lines;
    }
    // Puts the requested profile where the activation handler reads it. Nothing is applied until
    // that handler runs.
    void requestFocusProfile(const UUID& id) { defaults.set("FocusFilterRequestedProfileID", id.string()); }
    // Sends the simulator a control call and settles. ASSERT_TRUE leaves only this function, so
    // after a refused call the test records the failure and goes on.
    void call(std::string_view name, nlohmann::json args) {
        const sim::Reply reply = vell.call(name, std::move(args));
        ASSERT_TRUE(reply.ok()) << name << ": " << reply.message;
        settle();
    }
};

// What each event applies, and the lines it logs, by whether a Focus filter holds a profile ("Focus", active) and
// whether the active Space and the active display have a profile. Before each event the manager has acted on
// nothing yet; without a Focus filter the active profile is "Other".
TEST_F(ProfileSwitchingTest, AFocusFilterWinsThenTheSpaceThenTheDisplay) {
    // Set up once for all cases. Settling lets the start-up check finish here, before the first
    // case puts its own state in place.
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    const std::string space = activeSpaceKey(platform.windowServer()).value();
    const std::string display = activeMenuBarDisplayUUID(platform.windowServer()).value();
    enum class Event { displayChange, spaceChange, focusOn, focusOff };
    // The rows show the precedence. With both ties, a display change leaves "Other" active and
    // only logs that it yields to the Space. The end of a Focus goes to the display's profile even
    // though a Space is tied, and without a tied display "Focus" stays active.
    const struct {
        bool focusHeld;
        bool spaceTied;
        bool displayTied;
        Event event;
        std::string applied;
        std::vector<std::string> lines;
    } cases[] = {
        {false, true, true, Event::displayChange, "Other", {"DEBUG Display auto-switch yielding to Space association " + space}},
        {false, false, true, Event::displayChange, "Desk", {"INFO Auto-switching to profile Desk for display " + display}},
        {false, false, false, Event::displayChange, "Other", {}},
        {true, false, true, Event::displayChange, "Focus", {}},
        {false, true, true, Event::spaceChange, "Space", {"INFO Auto-switching to profile Space for Space " + space}},
        {false, false, true, Event::spaceChange, "Other", {}},
        {true, true, true, Event::spaceChange, "Focus", {}},
        {false, true, true, Event::focusOn, "Focus", {"INFO Focus Filter: applying profile " + kFocusID.string()}},
        {true, true, true, Event::focusOn, "Focus", {}},
        {true, true, true, Event::focusOff, "Desk",
         {"INFO Focus Filter deactivated; reverting to display profile",
          "INFO Auto-switching to profile Desk for display " + display}},
        {true, true, false, Event::focusOff, "Focus", {"INFO Focus Filter deactivated; reverting to display profile"}},
        {false, true, true, Event::focusOff, "Other", {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "Focus " << testCase.focusHeld << ", Space " << testCase.spaceTied
                                        << ", display " << testCase.displayTied << ", event "
                                        << static_cast<int>(testCase.event));
        associate(testCase.spaceTied, testCase.displayTied);
        profiles.activeProfileID.set(testCase.focusHeld ? kFocusID : kOtherID);
        profiles.focusFilterActive.set(testCase.focusHeld);
        // Forgets the last noted display and Space, so the event counts as a change although the
        // simulated desktop is the same in every case.
        profiles.lastActiveDisplayUUID.set(std::nullopt);
        profiles.lastActiveSpaceKey.set(std::nullopt);
        // Present in every case, which shows that a display or Space change does not act on a
        // waiting request.
        requestFocusProfile(kFocusID);
        // Drops what the preparation logged, so the comparison below sees the lines of this event
        // alone.
        logged.sinceLastLook();
        switch (testCase.event) {
        case Event::displayChange:
            run(profiles.handleActiveDisplayChange());
            EXPECT_EQ(profiles.lastActiveDisplayUUID.get(), display) << "noted before the Focus filter is asked";
            break;
        case Event::spaceChange:
            run(profiles.handleActiveSpaceChange());
            EXPECT_EQ(profiles.lastActiveSpaceKey.get(), space) << "noted before the Focus filter is asked";
            break;
        case Event::focusOn:
            run(profiles.handleFocusFilterActivated());
            // Holds in both rows, whether the filter was newly applied or its profile was active
            // before.
            EXPECT_TRUE(profiles.focusFilterActive.get());
            break;
        case Event::focusOff:
            run(profiles.handleFocusFilterDeactivated());
            EXPECT_FALSE(profiles.focusFilterActive.get());
            break;
        }
        EXPECT_EQ(activeName(), testCase.applied);
        EXPECT_EQ(switchingLines(), testCase.lines);
    }
}

TEST_F(ProfileSwitchingTest, AtStartUpTheFocusFilterComesFirstThenTheSpaceThenTheDisplay) {
    const std::string space = activeSpaceKey(platform.windowServer()).value();
    const std::string display = activeMenuBarDisplayUUID(platform.windowServer()).value();
    const std::string noFilter = "DEBUG No active Focus Filter on startup: no Focus that is on holds the filter";
    const struct {
        const char* description;
        // Three states in one value: no value means that no Focus is on, a JSON null means a Focus
        // whose filter names no profile, and an object names the profile.
        std::optional<nlohmann::json> filter;
        bool spaceTied;
        bool displayTied;
        std::string applied;
        std::vector<std::string> lines;
    } cases[] = {
        {"a Focus filter with a profile", nlohmann::json{{"id", kFocusID.string()}, {"name", "Focus"}}, true, true,
         "Focus", {"INFO Focus Filter: applying profile " + kFocusID.string()}},
        {"no Focus", std::nullopt, true, true, "Space", {noFilter, "INFO Auto-switching to profile Space for Space " + space}},
        {"a Focus filter without a profile", nlohmann::json(), true, true, "Space",
         {"INFO Auto-switching to profile Space for Space " + space}},
        {"no Focus and no Space association", std::nullopt, false, true, "Desk",
         {noFilter, "INFO Auto-switching to profile Desk for display " + display}},
        {"no association at all", std::nullopt, false, false, "none", {noFilter}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.description);
        associate(testCase.spaceTied, testCase.displayTied);
        // Clears what the previous case left active; in the row without any association the result
        // "none" depends on it.
        profiles.activeProfileID.set(std::nullopt);
        profiles.focusFilterActive.set(false);
        nlohmann::json focus = {{"on", true}};
        if (testCase.filter) focus["filter"] = {{"profile", *testCase.filter}};
        // The Focus is put in place before the setup, because the start-up check reads the state
        // it finds then.
        call(control::setFocus, testCase.filter ? focus : nlohmann::json{{"on", false}});
        logged.sinceLastLook();
        profiles.performSetup(managers->profileApplyTargets(), platform);
        settle();
        EXPECT_EQ(activeName(), testCase.applied);
        EXPECT_EQ(switchingLines(), testCase.lines);
        // The display is noted in every row, also where the Focus or the Space decided.
        EXPECT_EQ(profiles.lastActiveDisplayUUID.get(), display);
        // The flag follows an applied Focus profile, not a Focus that is merely on: the row whose
        // filter has no profile leaves it false.
        EXPECT_EQ(profiles.focusFilterActive.get(), testCase.applied == "Focus");
        advance(1s);  // the notices the start-up's perform posted change nothing more
        EXPECT_EQ(activeName(), testCase.applied);
        EXPECT_EQ(switchingLines(), std::vector<std::string>{});
    }
}

// The start-up's check runs on a later turn: a manager gone before it leaves it undone, with nothing logged.
TEST_F(ProfileSwitchingTest, AManagerGoneBeforeItsStartUpCheckLeavesItUndone) {
    // With no Focus on, a check that did run would log its "No active Focus Filter on startup"
    // line, so an empty log shows that it did not.
    call(control::setFocus, nlohmann::json{{"on", false}});
    {
        // A second manager over the same folder and defaults. The block ends its life before
        // settle gives the queued check its turn.
        ProfileManager gone{profilesFolder.path(), &defaults};
        gone.performSetup(managers->profileApplyTargets(), platform);
        // Removes anything logged during construction and setup, leaving only lines from the later
        // turn.
        logged.sinceLastLook();
    }
    settle();
    EXPECT_EQ(switchingLines(), std::vector<std::string>{});
}

TEST_F(ProfileSwitchingTest, AProfileFileThatDoesNotReadLeavesTheActiveProfile) {
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    associate(false, true);
    // Two ways of failing: the file of "Desk" is missing, and that of "Focus" holds an unfinished
    // JSON array. The unnamed stream is closed at the end of its statement, so the text is on disk
    // before the handler reads it.
    std::filesystem::remove(profiles.profileFile(kDeskID));
    std::ofstream(profiles.profileFile(kFocusID)) << "[";
    profiles.activeProfileID.set(kOtherID);
    logged.sinceLastLook();

    profiles.lastActiveDisplayUUID.set(std::nullopt);
    run(profiles.handleActiveDisplayChange());
    requestFocusProfile(kFocusID);
    run(profiles.handleFocusFilterActivated());
    EXPECT_EQ(activeName(), "Other");
    // The flag is not left set by an apply that failed.
    EXPECT_FALSE(profiles.focusFilterActive.get());
    const std::vector<std::string> lines = switchingLines();
    // Each of the two attempts logs its announcement and then its error, so the errors sit at 1
    // and 3. The assertion stops the test before it could index past the end.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].starts_with("ERROR Auto-switch failed: ")) << lines[1];
    EXPECT_TRUE(lines[3].starts_with("ERROR Focus Filter apply failed: ")) << lines[3];

    defaults.set("FocusFilterRequestedProfileID", std::string("not-a-uuid"));
    run(profiles.handleFocusFilterActivated());
    EXPECT_THAT(switchingLines(), IsEmpty()) << "a request that is no UUID is ignored";
}

TEST_F(ProfileSwitchingTest, TheFirstEntryTiedToADisplayWinsAndItsUUIDIsNotedEvenWhenActive) {
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    associate(false, true);
    std::vector<ProfileMetadata> entries = profiles.profiles.get();
    // Ties "Other", at position 3, to the same display as "Desk" at position 2, so that only the
    // order of the manifest can decide.
    entries[3].associatedDisplayUUID = activeMenuBarDisplayUUID(platform.windowServer());
    profiles.setProfiles(entries);
    logged.sinceLastLook();
    // The first round switches from "Focus" to "Desk". In the second "Desk" is active already, so
    // the handler only notes the display.
    for (const UUID& active : {kFocusID, kDeskID}) {
        profiles.activeProfileID.set(active);
        profiles.lastActiveDisplayUUID.set(std::nullopt);
        run(profiles.handleActiveDisplayChange());
        EXPECT_EQ(activeName(), "Desk") << "the earlier of the two in the manifest";
        EXPECT_EQ(profiles.lastActiveDisplayUUID.get(), activeMenuBarDisplayUUID(platform.windowServer()));
    }
    // Looks once after both rounds: two rounds and a single line mean that the second applied
    // nothing.
    EXPECT_EQ(switchingLines(), std::vector<std::string>{"INFO Auto-switching to profile Desk for display " +
                                                         activeMenuBarDisplayUUID(platform.windowServer()).value()})
        << "the profile that is active already is not applied again";
}

// The observers in virtual time: each handler runs once per burst, when its notices have been quiet for its own
// interval.
TEST_F(ProfileSwitchingTest, EachObserverRunsItsHandlerOnceItsNoticesHaveBeenQuiet) {
    const sim::DisplayID external = world.attachDisplay(plainDisplay());
    profiles.performSetup(managers->profileApplyTargets(), platform);
    settle();
    // Longer than the longest wait tested here, 1.5 s, so notices from attaching the display and
    // from the setup have run out before the measured part.
    advance(2s);
    // Moving between menu bars changes the active Space too, which no profile is tied to until the last part.
    std::vector<ProfileMetadata> entries = profiles.profiles.get();
    entries[1].associatedSpaceKey = std::nullopt;
    // Moves the tie of "Desk" to the external display, so a change back to the built-in one has no
    // profile of its own.
    entries[2].associatedDisplayUUID = world.display(external)->uuid;
    profiles.setProfiles(entries);
    profiles.activeProfileID.set(kOtherID);
    logged.sinceLastLook();

    // Screen parameters: 0 s to the external display, 1 s back, 2 s to the external again; quiet from 2 s.
    call(control::setActiveMenuBarDisplay, {{"display", external}});
    // One second is shorter than the 1.5 s wait, so each following change starts the wait again.
    // Counted from the first change it would have ended at 1.5 s; counted from the last, at 2 s,
    // it ends at 3.5 s.
    advance(1s);
    call(control::setActiveMenuBarDisplay, {{"display", builtIn}});
    advance(1s);
    call(control::setActiveMenuBarDisplay, {{"display", external}});
    advance(1499ms);
    EXPECT_EQ(activeName(), "Other") << "1.499 s after the last change";
    advance(1ms);
    EXPECT_EQ(activeName(), "Desk") << "1.5 s after the last change";
    EXPECT_THAT(switchingLines(), ElementsAre("INFO Auto-switching to profile Desk for display " +
                                              world.display(external)->uuid));

    // The Focus filter: on at 0 s, off at 0.2 s; each observer waits 0.5 s after its own notice.
    requestFocusProfile(kFocusID);
    // The two observers have separate waits: the deactivation at 200 ms does not cancel the
    // activation, which still runs at 500 ms, and its own handler follows at 700 ms. The steps
    // below stop one millisecond before each of these.
    call(control::postDistributedNotification, {{"name", "com.dravik.Vell.focusFilterActivated"}});
    advance(200ms);
    call(control::postDistributedNotification, {{"name", "com.dravik.Vell.focusFilterDeactivated"}});
    advance(299ms);
    EXPECT_EQ(activeName(), "Desk");
    advance(1ms);
    EXPECT_EQ(activeName(), "Focus") << "0.5 s after the activation";
    advance(199ms);
    EXPECT_TRUE(profiles.focusFilterActive.get());
    advance(1ms);
    EXPECT_FALSE(profiles.focusFilterActive.get()) << "0.5 s after the deactivation";
    EXPECT_EQ(activeName(), "Desk") << "back to the display's profile";
    switchingLines();

    // The active Space: the external display gets a second Space tied to "Space"; two switches 0.5 s apart.
    const sim::SpaceID second = world.addSpace(external, sim::SpaceKind::ordinary);
    // Switches to the new Space first, because activeSpaceKey below reads the key of the active
    // Space only.
    call(control::switchSpace, {{"display", external}, {"index", 2}});
    entries = profiles.profiles.get();
    entries[1].associatedSpaceKey = activeSpaceKey(platform.windowServer());
    profiles.setProfiles(entries);
    // At 0.5 s the first switch is still waiting out its 0.75 s. If the next switches did not
    // restart that wait, "Space" would be active well before the check at 1.749 s that still
    // expects "Desk".
    advance(500ms);
    call(control::switchSpace, {{"display", external}, {"index", 1}});
    advance(500ms);
    call(control::switchSpace, {{"display", external}, {"index", 2}});
    advance(749ms);
    EXPECT_EQ(activeName(), "Desk");
    advance(1ms);
    EXPECT_EQ(activeName(), "Space") << "0.75 s after the last switch to Space " << second;
}

}  // namespace
}  // namespace vell
