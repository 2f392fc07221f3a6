/*
 * Checks that the workspace reports the running applications, the active one, activation policies
 * and bundle files of the simulated Mac, and that it announces changes in order. Queries reflect a
 * change at once, while notifications wait for the main loop; tests therefore query directly but
 * call settle() before comparing `seen`. The fixture subscribes when it is built, so `seen` also
 * holds the launches made during a test's setup. Tests that care only about later events settle
 * and clear it first, since clearing without settling would let the setup's events arrive
 * afterwards.
 */
#include "Platform/Simulated/Workspace/SimulatedWorkspace.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/TemporaryFolder.h"

#include <fstream>

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Kind = WorkspaceNotificationKind;

class WorkspaceTest : public sim::test::SimulatedMacTest {
protected:
    SimulatedWorkspace workspace{vell};
    std::vector<WorkspaceNotification> seen;
    // The sink writes to `seen` through `this`, so the subscription is declared after both
    // `workspace` and `seen`: it is made once they exist and destroyed before them.
    Subscription subscription = workspace.notifications().sink([this](const WorkspaceNotification& note) { seen.push_back(note); });

    // Keeps the order in which the workspace lists the applications, so callers can check order as
    // well as membership.
    std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const auto& application : workspace.runningApplications()) result.push_back(application.localizedName);
        return result;
    }
};

TEST_F(WorkspaceTest, ListsRunningApplicationsInLaunchOrderWithVellAmongThem) {
    // Moves the clock before the launch, so that the launch date checked below (start plus 90
    // seconds) cannot be confused with the start of virtual time.
    time.advance(std::chrono::seconds(90));
    const sim::Pid app = launch("com.example.app");

    EXPECT_THAT(names(), ElementsAre("Window Server", "Vell", "app"));
    const auto vellItself = workspace.runningApplication(vellPid());
    ASSERT_TRUE(vellItself);
    EXPECT_EQ(vellItself->bundleIdentifier, "com.dravik.Vell");
    EXPECT_EQ(vellItself->activationPolicy, ActivationPolicy::accessory);

    const auto launched = workspace.runningApplication(app);
    ASSERT_TRUE(launched);
    // The launch names only an identifier; the name "app" and this path follow from its last part.
    EXPECT_EQ(launched->bundlePath, "/Applications/app.app");
    EXPECT_EQ(launched->launchDate, VirtualTime::defaultWallStart() + std::chrono::seconds(90));
    EXPECT_TRUE(launched->isFinishedLaunching);
    // No process has this identifier, and the lookup answers with an empty optional.
    EXPECT_FALSE(workspace.runningApplication(4242));

    const auto windowServer = workspace.runningApplication(world.windowServerPid());
    // The window server is listed although it has no bundle, so code that walks the list cannot
    // count on a bundle identifier being there.
    EXPECT_FALSE(windowServer->bundleIdentifier);
    EXPECT_EQ(windowServer->activationPolicy, ActivationPolicy::prohibited);
}

TEST_F(WorkspaceTest, ActivatingAnApplicationMakesItFrontmostAndIsAnnounced) {
    const sim::Pid first = launch("com.example.first");
    const sim::Pid second = launch("com.example.second");
    // Launching alone activates nothing; both applications run, and still none is frontmost.
    EXPECT_FALSE(workspace.frontmostApplication());

    EXPECT_TRUE(workspace.activate(first));
    EXPECT_TRUE(workspace.activate(second));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, second);
    EXPECT_TRUE(workspace.runningApplication(second)->isActive);
    EXPECT_FALSE(workspace.runningApplication(first)->isActive);
    EXPECT_FALSE(workspace.activate(4242));

    settle();
    // The switch announces the old application's deactivation before the new one's activation. The
    // first activation has no deactivation before it because nothing was active, and the failed
    // activation of 4242 adds no entry.
    EXPECT_THAT(seen, ElementsAre(WorkspaceNotification{Kind::didLaunchApplication, first},
                                  WorkspaceNotification{Kind::didLaunchApplication, second},
                                  WorkspaceNotification{Kind::didActivateApplication, first},
                                  WorkspaceNotification{Kind::didDeactivateApplication, first},
                                  WorkspaceNotification{Kind::didActivateApplication, second}));
}

TEST_F(WorkspaceTest, AnnouncesTerminationsAndSpaceChanges) {
    const sim::Pid app = launch("com.example.app");
    const sim::SpaceID second = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    settle();
    seen.clear();

    world.quit(app);
    world.switchSpace(builtIn, second);
    settle();

    // A change of space concerns no single application, so its notification carries no process
    // identifier.
    EXPECT_THAT(seen, ElementsAre(WorkspaceNotification{Kind::didTerminateApplication, app},
                                  WorkspaceNotification{Kind::activeSpaceDidChange, std::nullopt}));
    EXPECT_THAT(names(), ElementsAre("Window Server", "Vell"));
}

TEST_F(WorkspaceTest, TheApplicationSetsAndReadsItsOwnActivationPolicy) {
    EXPECT_EQ(workspace.activationPolicy(), ActivationPolicy::accessory);
    workspace.setActivationPolicy(ActivationPolicy::regular);
    // The policy set on the workspace must also show in the process's entry among the running
    // applications, so both ways of reading it are checked.
    EXPECT_EQ(workspace.runningApplication(vellPid())->activationPolicy, ActivationPolicy::regular);
    EXPECT_EQ(workspace.activationPolicy(), ActivationPolicy::regular);
    workspace.setActivationPolicy(ActivationPolicy::accessory);
    EXPECT_EQ(workspace.runningApplication(vellPid())->activationPolicy, ActivationPolicy::accessory);
}

TEST_F(WorkspaceTest, TheApplicationTakesTheMenuBarAndGivesItBackToTheOneActiveBefore) {
    const sim::Pid mail = launch("com.example.mail");
    const sim::Pid notes = launch("com.example.notes");
    // Two applications are activated in turn, so that giving the menu bar back to notes shows that
    // the latest one is remembered, not the first.
    workspace.activate(mail);
    workspace.activate(notes);
    EXPECT_EQ(workspace.menuBarOwningApplication()->processIdentifier, notes);
    settle();
    seen.clear();

    workspace.activateIgnoringOtherApps();
    EXPECT_EQ(workspace.menuBarOwningApplication()->processIdentifier, vellPid());
    EXPECT_TRUE(workspace.runningApplication(vellPid())->isActive);

    workspace.deactivate();
    EXPECT_EQ(workspace.menuBarOwningApplication()->processIdentifier, notes);
    workspace.deactivate();
    EXPECT_EQ(workspace.menuBarOwningApplication()->processIdentifier, notes) << "only the active application gives way";

    settle();
    // Exactly four entries: the second deactivate(), called when the process was no longer active,
    // announces nothing.
    EXPECT_THAT(seen, ElementsAre(WorkspaceNotification{Kind::didDeactivateApplication, notes},
                                  WorkspaceNotification{Kind::didActivateApplication, vellPid()},
                                  WorkspaceNotification{Kind::didDeactivateApplication, vellPid()},
                                  WorkspaceNotification{Kind::didActivateApplication, notes}));
}

TEST_F(WorkspaceTest, DeactivatingWithNoApplicationActiveBeforeLeavesNoneActive) {
    // The process is the first to be activated here, so there is no earlier application to return
    // to.
    workspace.activateIgnoringOtherApps();
    workspace.deactivate();
    EXPECT_FALSE(workspace.menuBarOwningApplication());
}

// Inside a running application's bundle only what the Mac lists for it exists; elsewhere the file system answers.
TEST_F(WorkspaceTest, FilesExistInsideABundleAsItsApplicationListsThemAndElsewhereAsTheFileSystemHasThem) {
    sim::ApplicationDescription description;
    description.bundleIdentifier = "com.example.chat";
    description.name = "Chat";
    // Paths are relative to the bundle, which is at /Applications/Chat.app because of the name.
    // Listing a file makes its parent folders exist too, such as Contents, but nothing below it.
    description.bundleFiles = {"Contents/Frameworks/Electron Framework.framework"};
    world.launch(description);
    // A second running bundle that lists no files; what Chat lists must not be found in it.
    launch("com.example.plain");
    vell::test::TemporaryFolder folder("workspace");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its path is checked.
    std::ofstream(folder.path() / "present") << "x";
    struct Case {
        std::string path;
        bool exists;
    };
    // A trailing slash or a "." part makes no difference to the answer. The bundle is matched by
    // whole path parts, so "Chat.apps" does not count as Chat.app even though it begins with the
    // same text.
    const std::vector<Case> cases = {
        {"/Applications/Chat.app", true},
        {"/Applications/Chat.app/", true},
        {"/Applications/Chat.app/Contents", true},
        {"/Applications/Chat.app/Contents/Frameworks/Electron Framework.framework", true},
        {"/Applications/Chat.app/Contents/Frameworks/./Electron Framework.framework", true},
        {"/Applications/Chat.app/Contents/Frameworks/Electron Framework.framework/", true},
        {"/Applications/Chat.app/Contents/Frameworks/Electron Framework.framework/Versions", false},
        {"/Applications/Chat.app/Contents/Info.plist", false},
        {"/Applications/plain.app/Contents/Frameworks/Electron Framework.framework", false},
        {"/Applications/Chat.apps", false},
        {(folder.path() / "present").string(), true},
        {(folder.path() / "absent").string(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(workspace.fileExists(c.path), c.exists) << c.path;
}

}  // namespace
}  // namespace vell
