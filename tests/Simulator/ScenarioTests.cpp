/*
 * Loads JSON scenarios into a simulated world and checks what the world holds afterwards. Each
 * test takes the same path: parseScenario reads the text, loadScenario applies the result to the
 * fixture's world, and the expectations read it back through the world's own queries. A table of
 * faulty texts goes through the same two calls and must end in a ScenarioError that names the
 * entry at fault. The last test goes further and quits, restarts and reopens applications that a
 * scenario brought in.
 */
#include "Platform/Defaults/PlistCoding.h"
#include "Simulator/Service/Scenario.h"
#include "tests/Simulator/WorldFixture.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/FileContents.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace vell::sim::test {
namespace {

using ::testing::HasSubstr;

class ScenarioTest : public WorldTest {};

TEST_F(ScenarioTest, TheDefaultScenarioIsACrowdedFourteenInchMacBook) {
    // The built-in text is loaded, so a change to the default scenario can break the counts below.
    loadScenario(world, parseScenario(defaultScenarioText()));

    ASSERT_EQ(world.displays().size(), 1u);
    const Display& display = world.displays().front();
    EXPECT_EQ(display.frame, makeRect(0, 0, 1512, 982));
    EXPECT_TRUE(display.notch);
    EXPECT_DOUBLE_EQ(display.backingScale, 2);

    const auto items = world.itemsLeftToRight(display.id);
    std::set<Pid> owners;
    int hosted = 0;
    int hidden = 0;
    for (const StatusItem* item : items) {
        // A hosted item counts for the application it stands for, not for the process that owns
        // it. Otherwise all hosted items would collapse into one owner and the number of distinct
        // applications would come out too low.
        owners.insert(item->hostedFor.value_or(item->owner));
        hosted += item->hostedFor.has_value();
        // An item that does not fit stays in the list; only its window goes off screen, so hidden
        // items are counted through the window.
        hidden += !world.windows().find(item->window)->onScreen;
    }
    EXPECT_EQ(items.size(), 25u);
    EXPECT_GE(owners.size(), 15u);
    EXPECT_GE(hosted, 2);
    EXPECT_GT(hidden, 0) << "a crowded notched bar hides what does not fit";
    // The list runs from left to right, so the last entry is the item at the right end of the bar.
    EXPECT_EQ(items.back()->autosaveName, "Clock");

    const Process* controlCenter = world.processWithBundleIdentifier("com.apple.controlcenter");
    ASSERT_NE(controlCenter, nullptr);
    // Owner and hostedFor differ on purpose: the window belongs to the Control Center process,
    // while hostedFor names the application behind the item.
    for (const StatusItem* item : items) {
        if (item->hostedFor) {
            EXPECT_EQ(item->owner, controlCenter->pid);
        }
    }
    // Asserted, not just expected, because the next line dereferences the frontmost pid.
    ASSERT_TRUE(world.frontmost());
    EXPECT_EQ(world.process(*world.frontmost())->bundleIdentifier, "com.apple.finder");
    EXPECT_FALSE(world.statusItem(items.front()->id)->menu.empty()) << "scenario items open a menu when clicked";
}

TEST_F(ScenarioTest, ApplicationsAndItemsCanDisagreeWithTheirAccessibilityTrees) {
    // The first application leaves out every optional accessibility field and so shows the
    // defaults; the second sets each of them to something else.
    loadScenario(world, parseScenario(R"({
        "displays": [ { "size": [1000, 700] } ],
        "applications": [
            { "bundleIdentifier": "com.example.plain", "name": "Plain", "items": [ { "autosaveName": "p" } ] },
            { "bundleIdentifier": "com.example.odd", "name": "Odd", "extrasMenuBar": false, "finishedLaunching": false,
              "items": [ { "autosaveName": "o", "axOffset": [3, -2], "axEnabled": false } ] } ]
    })"));
    const Process* plain = world.processWithBundleIdentifier("com.example.plain");
    const Process* odd = world.processWithBundleIdentifier("com.example.odd");
    EXPECT_TRUE(plain->hasExtrasMenuBar);
    EXPECT_TRUE(plain->finishedLaunching);
    EXPECT_FALSE(odd->hasExtrasMenuBar);
    EXPECT_FALSE(odd->finishedLaunching);
    // The scenario holds two items, listed in the order of their applications, so the front one is
    // "p" and the back one is "o".
    const StatusItem& first = world.statusItems().front();
    const StatusItem& second = world.statusItems().back();
    EXPECT_EQ(first.axOffset, (Point{0, 0}));
    EXPECT_TRUE(first.axEnabled);
    EXPECT_EQ(second.axOffset, (Point{3, -2}));
    EXPECT_FALSE(second.axEnabled);
    // An offset needs both numbers. Parsing and loading both stand inside the macro, so the test
    // holds whichever of the two refuses the entry.
    EXPECT_THROW(loadScenario(world, parseScenario(R"({"applications": [{"bundleIdentifier": "a", "name": "A",
                     "items": [{"axOffset": [1]}]}]})")),
                 ScenarioError);
}

TEST_F(ScenarioTest, StoredDefaultsAndVisibilityComeFromTheScenario) {
    // Item "a" has its position in its own entry, while "b" has it only in the stored defaults,
    // under the key made of "NSStatusItem Preferred Position " and its autosave name. Item "c" is
    // not visible.
    loadScenario(world, parseScenario(R"({
        "displays": [ { "size": [1000, 700] } ],
        "defaults": { "com.example.app": { "NSStatusItem Preferred Position b": 1 } },
        "applications": [ { "bundleIdentifier": "com.example.app", "name": "App", "items": [
            { "autosaveName": "a", "position": 2, "length": 30 },
            { "autosaveName": "b", "length": 30 },
            { "autosaveName": "c", "visible": false, "length": 30 } ] } ]
    })"));
    std::vector<std::string> names;
    for (const StatusItem* item : world.itemsLeftToRight(world.mainDisplay())) names.push_back(item->autosaveName);
    // The larger position stands further left: "a" at 2 comes before "b" at 1. The invisible "c"
    // is missing from the list altogether, unlike an item that is merely pushed off screen.
    EXPECT_THAT(names, ::testing::ElementsAre("a", "b"));
}

TEST_F(ScenarioTest, TheKeyboardLayoutAndTheSystemsShortcutsComeFromTheScenario) {
    // The starting state is checked first, so that the values seen after loading can only have
    // come from the scenario.
    EXPECT_EQ(world.keyboardLayout(), KeyboardLayout::unitedStates);
    EXPECT_TRUE(world.symbolicHotKeys().empty());
    loadScenario(world, parseScenario(R"({"keyboardLayout": "none", "symbolicHotKeys": [[49, 256], [49, 2304]]})"));
    EXPECT_EQ(world.keyboardLayout(), KeyboardLayout::none);
    // JSON has no hexadecimal numbers, so the scenario writes the modifiers in decimal: 256 is
    // 0x100 and 2304 is 0x900. The order of the list is kept.
    EXPECT_EQ(world.symbolicHotKeys(), (std::vector<HotKeyCombination>{{49, 0x100}, {49, 0x900}}));
    // The same key code gives no character under the empty layout and "a" under the American one,
    // so callers must be ready for a missing character.
    EXPECT_EQ(layoutCharacter(KeyboardLayout::none, 0), std::nullopt);
    EXPECT_EQ(layoutCharacter(KeyboardLayout::unitedStates, 0), "a");
}

TEST_F(ScenarioTest, AWindowTakesItsLevelFromTheScenarioAndIsOrdinaryWithoutOne) {
    loadScenario(world, parseScenario(R"({
        "displays": [ { "size": [1000, 700] } ],
        "applications": [ { "bundleIdentifier": "com.example.app", "name": "App", "windows": [
            { "title": "", "bounds": [0, 0, 600, 700], "level": 101 },
            { "title": "Main", "bounds": [10, 40, 300, 200] } ] } ]
    })"));
    // Keyed by title, which works because the two windows have different ones; the empty title is
    // a key like any other. Equal titles would overwrite each other here.
    std::map<std::string, WindowLevel> levels;
    for (const WindowNumber number : world.windows().frontToBack()) {
        const Window& window = *world.windows().find(number);
        // The owner is compared first, so the title is dereferenced only for this application's
        // windows, and the scenario gives both of them one.
        if (window.owner == world.processWithBundleIdentifier("com.example.app")->pid) levels[*window.title] = window.level;
    }
    // Level 101 from the scenario has to equal popUpMenu, and the window without a level has to
    // get normal.
    EXPECT_EQ(levels, (std::map<std::string, WindowLevel>{{"", windowLevels::popUpMenu}, {"Main", windowLevels::normal}}));
}

TEST_F(ScenarioTest, TheWideDisplayScenarioHasRoomAndTrustsVell) {
    // The scenario file is found through the build tree, so the test does not depend on the
    // directory it is started from.
    const auto scenario = vell::test::fromBuildTree(VELL_SCENARIOS_DIR) / "wide-display.json";
    loadScenario(world, parseScenario(vell::test::readFile(scenario)));
    ASSERT_EQ(world.displays().size(), 1u);
    EXPECT_EQ(world.displays().front().frame, makeRect(0, 0, 2560, 1440));
    EXPECT_FALSE(world.displays().front().notch);
    // The opposite of the default scenario: with 2560 points and no notch, no item's window may be
    // off screen.
    for (const StatusItem* item : world.itemsLeftToRight(world.displays().front().id)) {
        EXPECT_TRUE(world.windows().find(item->window)->onScreen) << item->autosaveName;
    }
    // Both processes start after the scenario was loaded, so the trust has to be tied to the
    // bundle identifier and not to a process that was already running.
    const Pid vell = launch("com.dravik.Vell");
    const Pid other = launch("com.example.other");
    EXPECT_TRUE(world.checkAccessibilityTrust(vell, false));
    EXPECT_FALSE(world.checkAccessibilityTrust(other, false));
}

TEST_F(ScenarioTest, InstalledApplicationsAreFoundWithoutRunning) {
    // "Tool" has no path and gets one made from its name, /Applications/Tool.app; "Kit" brings its
    // own, which is used as it stands.
    loadScenario(world, parseScenario(R"({
        "installedApplications": [ { "bundleIdentifier": "com.example.tool", "name": "Tool" },
                                   { "bundleIdentifier": "com.example.kit", "name": "Kit", "path": "/Opt/Kit.app" } ]
    })"));
    EXPECT_EQ(world.applicationPath("com.example.tool"), "/Applications/Tool.app");
    EXPECT_EQ(world.bundleNameAt("/Opt/Kit.app"), "Kit");
    EXPECT_TRUE(world.iconForFile("/Opt/Kit.app"));
    // A path that belongs to no known application has no icon, which is an empty answer and not an
    // error.
    EXPECT_EQ(world.iconForFile("/Opt/readme.txt"), std::nullopt);
    EXPECT_EQ(world.applicationPath("com.example.missing"), std::nullopt);
    EXPECT_EQ(world.processWithBundleIdentifier("com.example.tool"), nullptr) << "installed is not running";
}

TEST_F(ScenarioTest, AnApplicationsBundleHoldsTheFilesItsEntryLists) {
    loadScenario(world, parseScenario(R"({
        "applications": [ { "bundleIdentifier": "com.example.chat", "name": "Chat", "bundlePath": "/Opt/Chat.app",
                            "bundleFiles": [ "Contents/Frameworks/Electron Framework.framework" ] },
                          { "bundleIdentifier": "com.example.plain", "name": "Plain" } ]
    })"));
    // The answer has three states: true for a listed file, false for an unlisted one inside a
    // known bundle, and none outside every bundle. Comparing with true and false keeps the last
    // two apart, since an optional holding false still counts as true in a condition.
    EXPECT_EQ(world.bundleFileExists("/Opt/Chat.app/Contents/Frameworks/Electron Framework.framework"), true);
    EXPECT_EQ(world.bundleFileExists("/Applications/Plain.app/Contents/Frameworks/Electron Framework.framework"), false);
    EXPECT_EQ(world.bundleFileExists("/Opt/readme.txt"), std::nullopt) << "outside every bundle";
    // The new process is looked up by the pid that relaunch returns; the list of bundle files has
    // to carry over to it.
    const Pid relaunched = world.relaunch(world.processWithBundleIdentifier("com.example.chat")->pid);
    EXPECT_EQ(world.process(relaunched)->bundleFiles, std::vector<std::string>{"Contents/Frameworks/Electron Framework.framework"});
}

// One faulty text and a part of the message it must cause. The name becomes part of the test's
// name, so it has to be unique and may hold only letters, digits and underscores.
struct BadScenario {
    const char* name;
    const char* text;
    const char* expectedMessage;
    // GoogleTest finds this through argument-dependent lookup and prints the case's name where it
    // would otherwise dump the struct.
    friend void PrintTo(const BadScenario& scenario, std::ostream* out) { *out << scenario.name; }
};

// Takes the world from ScenarioTest and adds the parameter, so that the table does not multiply
// the plain tests.
class BadScenarioTest : public ScenarioTest, public ::testing::WithParamInterface<BadScenario> {};

TEST_P(BadScenarioTest, NamesTheOffendingEntry) {
    // Caught by hand because the message matters too. An exception of another type passes this
    // handler and fails the test, so errors from the JSON library must reach the caller as a
    // ScenarioError.
    try {
        loadScenario(world, parseScenario(GetParam().text));
        FAIL() << "loaded";
    } catch (const ScenarioError& error) {
        EXPECT_THAT(error.what(), HasSubstr(GetParam().expectedMessage));
    }
}

// Indexes in the messages count from 0. Several cases sit just past a limit: 4294967296 is 2 to
// the 32nd, one more than 32 bits hold, and 65536 is one above the highest key code accepted.
// 1e300 is a valid double that fits no integer type, so the range has to be checked before any
// conversion. 1e400 does not even fit a double and is therefore reported as "not JSON". Where only
// a prefix such as "applications[0]: " is expected, the rest of the message is left open.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioTest,
    ::testing::Values(
        BadScenario{"NotJson", "{ displays: ", "not JSON"},
        BadScenario{"NotAnObject", "[]", "scenario: expected an object"},
        BadScenario{"DisplayWithoutSize", R"({"displays": [{"name": "x"}]})", "displays[0]:"},
        BadScenario{"DisplaySizeOfOneNumber", R"({"displays": [{"size": [3]}]})", "displays[0]: size"},
        BadScenario{"UnknownPolicy",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "activationPolicy": "sometimes"}]})",
                    "applications[0]: unknown activation policy"},
        BadScenario{"HostForAnUnknownApplication",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "items": [{"hostedFor": "b"}]}]})",
                    "applications[0].items[0]: hostedFor"},
        BadScenario{"WindowBoundsOfThreeNumbers",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "windows": [{"title": "t", "bounds": [1, 2, 3]}]}]})",
                    "applications[0]: bounds: expected [x, y, width, height]"},
        BadScenario{"WindowLevelBeyondThirtyTwoBits",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "windows": [{"title": "t", "bounds": [1, 2, 3, 4], "level": 4294967296}]}]})",
                    "applications[0]: level: expected a whole number"},
        BadScenario{"SpacesBeyondAnyInteger", R"({"displays": [{"size": [800, 600], "spaces": 1e300}]})",
                    "displays[0]: spaces: expected a whole number from 1 to 16"},
        BadScenario{"ABillionFullScreenSpaces", R"({"displays": [{"size": [800, 600], "fullScreenSpaces": 1000000000}]})",
                    "displays[0]: fullScreenSpaces: expected a whole number from 0 to 16"},
        BadScenario{"NegativeDisplaySize", R"({"displays": [{"size": [-800, 600]}]})",
                    "displays[0]: size: expected a number from 1 to 16384"},
        BadScenario{"ScaleOfZero", R"({"displays": [{"size": [800, 600], "scale": 0}]})",
                    "displays[0]: scale: expected a number from 1 to 4"},
        BadScenario{"NumberTooLargeForADouble", R"({"displays": [{"size": [1e400, 600]}]})", "not JSON"},
        BadScenario{"DisplaysThatAreNoList", R"({"displays": 5})", "displays: expected a list"},
        BadScenario{"AKeyboardLayoutTheMacLacks", R"({"keyboardLayout": "dvorak"})",
                    "scenario: keyboardLayout: expected \"us\" or \"none\""},
        BadScenario{"AShortcutOfOneNumber", R"({"symbolicHotKeys": [[49]]})",
                    "symbolicHotKeys[0]: expected [key code, modifiers]"},
        BadScenario{"AShortcutKeyNoKeyboardHas", R"({"symbolicHotKeys": [[65536, 256]]})",
                    "symbolicHotKeys[0]: key code: expected a whole number from 0 to 65535"},
        BadScenario{"PermissionsThatAreNoObject", R"({"permissions": ["accessibility"]})",
                    "permissions: expected an object"},
        BadScenario{"APermissionTheMacDoesNotKeep", R"({"permissions": {"camera": ["a"]}})",
                    "permissions: camera: not a permission the Mac keeps"},
        BadScenario{"ATrustedBundleThatIsNoText", R"({"permissions": {"accessibility": [5]}})",
                    "permissions.accessibility[0]: bundle identifier: expected text"},
        BadScenario{"FrontmostThatIsText",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "frontmost": "yes"}]})",
                    "applications[0]: "},
        BadScenario{"ItemLengthBeyondTheWorld",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "items": [{"length": 1e12}]}]})",
                    "applications[0].items[0]: length: expected a number from 0 to 100000"},
        BadScenario{"AXOffsetOfOneNumber",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "items": [{"axOffset": [3]}]}]})",
                    "applications[0].items[0]: axOffset: expected [x, y]"},
        BadScenario{"BundleFilesThatAreNoList",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "bundleFiles": "Contents"}]})",
                    "applications[0]: "},
        BadScenario{"ExtrasMenuBarThatIsText",
                    R"({"applications": [{"bundleIdentifier": "a", "name": "A", "extrasMenuBar": "no"}]})",
                    "applications[0]: "},
        BadScenario{"InstalledApplicationWithoutName",
                    R"({"installedApplications": [{"bundleIdentifier": "a"}]})", "installedApplications[0]:"},
        BadScenario{"InstalledApplicationsThatAreNoList", R"({"installedApplications": {}})",
                    "installedApplications: expected a list"},
        BadScenario{"NestedTooDeep", R"({"defaults": {"d": {"k": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}}})",
                    "nested more than 64 deep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioTest, LaunchAgentsAreWrittenAsPropertyListsAndTheirJobsRestartQuitApplications) {
    // The two agents cover both ways of naming what to run: a single program, and a list of
    // arguments that begins with it.
    loadScenario(world, parseScenario(R"({
        "displays": [ { "size": [1000, 700] } ],
        "applications": [
            { "bundleIdentifier": "com.example.w", "name": "W", "items": [ { "autosaveName": "w" } ] },
            { "bundleIdentifier": "com.example.t", "name": "T", "executablePath": "/opt/t/bin/t" } ],
        "launchAgents": [ { "label": "com.example.w.agent", "program": "/Applications/W.app/Contents/MacOS/W" },
                          { "label": "com.example.t.agent", "programArguments": ["/opt/t/bin/t", "--daemon"] } ]
    })"));
    // The pid is copied out because the process is about to quit. Its executable path was derived
    // from the name "W" and equals the program of the first agent, which is how the job finds its
    // application.
    const Pid w = world.processWithBundleIdentifier("com.example.w")->pid;
    EXPECT_EQ(world.process(w)->executablePath, "/Applications/W.app/Contents/MacOS/W");
    EXPECT_EQ(world.processWithBundleIdentifier("com.example.t")->executablePath, "/opt/t/bin/t");

    // The agent is read back from disk, from a file named after its label, to show that a real
    // property list was written.
    const std::optional<PlistValue> job =
        decodePlist(vell::test::readFile(*world.launchAgentDirectory() / "com.example.t.agent.plist"));
    // Guards both dereferences on the next line: the file must decode, and its top level must be a
    // dictionary.
    ASSERT_TRUE(job && job->getIf<PlistDictionary>());
    const PlistDictionary& fields = *job->getIf<PlistDictionary>();
    EXPECT_EQ(fields.at("Label"), PlistValue(std::string("com.example.t.agent")));
    EXPECT_EQ(fields.at("ProgramArguments"), PlistValue(PlistArray{std::string("/opt/t/bin/t"), std::string("--daemon")}));

    // The application has to be gone first, so that the kickstart starts a new process with a new
    // pid.
    world.quit(w);
    const Pid restarted = world.kickstart("com.example.w.agent", true);
    EXPECT_NE(restarted, w);
    EXPECT_EQ(world.process(restarted)->bundleIdentifier, "com.example.w");
    EXPECT_EQ(world.statusItems().back().owner, restarted) << "its item comes back with it";
    // With false a job that is already running is left alone, so the pid stays the same.
    EXPECT_EQ(world.kickstart("com.example.w.agent", false), restarted) << "left running without ending it";
    EXPECT_THROW(world.kickstart("com.example.none", true), std::invalid_argument);

    // Quit once more, so that opening the bundle by its path has to start a process and cannot
    // answer with the running one.
    world.quit(restarted);
    const Pid reopened = world.openApplication("/Applications/W.app", {.activates = false});
    EXPECT_EQ(world.process(reopened)->bundleIdentifier, "com.example.w");
    // Read before the next open, which passes other switches.
    EXPECT_EQ(world.lastOpenSwitches(), OpenSwitches({.activates = false}));
    EXPECT_EQ(world.openApplication("/Applications/W.app", {}), reopened) << "a running one is answered as it is";
    EXPECT_THROW(world.openApplication("/Applications/Nothing.app", {}), std::invalid_argument);
}

}  // namespace
}  // namespace vell::sim::test
