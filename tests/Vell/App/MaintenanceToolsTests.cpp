/*
 * Exercises the maintenance tools from the error texts up to whole resets, without touching the
 * real system tools or folders. The fixture hands MaintenanceTools the paths of doubles and
 * folders under one temporary root. A behaviour file beside each double says how it acts, and a
 * calls file beside it records the arguments it was given. Tests prepare files and behaviours, run
 * an operation, waiting on the run loop where it is a task, then compare the recorded calls and
 * the names left in the folders.
 */
#include "Vell/App/LocalizedError.h"
#include "Vell/App/MaintenanceTools.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/RunLoopWait.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <system_error>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ToolError = MaintenanceTools::ToolError;
using Calls = std::vector<std::vector<std::string>>;

// White space is trimmed only at the ends of the output, so the blank line inside "out\n\nerr"
// stays. When nothing is left after trimming, the description ends in a full stop and has no
// colon.
TEST(MaintenanceToolErrorTest, DescribesTheCommandTheStatusAndTheTrimmedOutput) {
    const struct {
        const char* command;
        std::int32_t status;
        const char* output;
        const char* description;
    } cases[] = {
        {"tccutil", 1, " \n\t\n", "tccutil failed with exit status 1."},
        {"tccutil", 1, "", "tccutil failed with exit status 1."},
        {"killall", 2, "\nNo matching processes\n", "killall failed with exit status 2: No matching processes"},
        {"tool", 9, "  out\n\nerr  \n", "tool failed with exit status 9: out\n\nerr"},
        {"tool", -3, "x", "tool failed with exit status -3: x"},
    };
    for (const auto& testCase : cases) {
        const ToolError error(testCase.command, testCase.status, testCase.output);
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address.
        EXPECT_EQ(error.what(), std::string(testCase.description)) << testCase.output;
        EXPECT_EQ(error.errorDescription(), testCase.description);
        EXPECT_EQ(error.output(), testCase.output) << "the output is kept whole";
    }
}

// Its what() text, "raw", differs from its description, so a wrapper that took the wrong one would
// be noticed.
struct FullyLocalizedError final : std::runtime_error, LocalizedError {
    FullyLocalizedError() : std::runtime_error("raw") {}
    std::optional<std::string> errorDescription() const override { return "description"; }
    std::optional<std::string> failureReason() const override { return "reason"; }
    std::optional<std::string> helpAnchor() const override { return "anchor"; }
    std::optional<std::string> recoverySuggestion() const override { return "suggestion"; }
};

TEST(LocalizedErrorWrapperTest, CopiesALocalizedErrorsTextsAndTakesAPlainErrorsTextAsItsDescription) {
    const LocalizedErrorWrapper plain(std::runtime_error("Permission denied"));
    EXPECT_EQ(plain.description, "Permission denied");
    EXPECT_EQ(plain.reason, std::nullopt);
    EXPECT_EQ(plain.anchor, std::nullopt);
    EXPECT_EQ(plain.suggestion, std::nullopt);

    // The braces are needed: with parentheses this line would declare a function taking a
    // function, not a wrapper.
    const LocalizedErrorWrapper full{FullyLocalizedError()};
    EXPECT_EQ(full.errorDescription(), "description");
    EXPECT_EQ(full.failureReason(), "reason");
    EXPECT_EQ(full.helpAnchor(), "anchor");
    EXPECT_EQ(full.recoverySuggestion(), "suggestion");

    // ToolError supplies a description of its own but no reason, so the wrapper has to leave the
    // reason empty.
    const LocalizedErrorWrapper tool{ToolError("tccutil", 1, "")};
    EXPECT_EQ(tool.description, "tccutil failed with exit status 1.");
    EXPECT_EQ(tool.reason, std::nullopt);
}

// The tools as doubles in a folder of the test's own (ToolDouble.cpp), the Preferences and caches folders beside.
class MaintenanceToolsTest : public ::testing::Test {
protected:
    MaintenanceToolsTest() { loop.makeMain(); }

    // A tool of that name that acts as the lines say.
    fs::path tool(const std::string& name, const std::string& behaviour = "") {
        // One executable serves for all the tools. Calling this again for the same name keeps the
        // link, which could not be created twice, and only replaces the behaviour, so a test can
        // change how a tool acts between two runs.
        const fs::path path = root.path() / "tools" / name;
        fs::create_directories(path.parent_path());
        if (!fs::exists(path)) fs::create_symlink(test::fromBuildTree(VELL_TOOL_DOUBLE), path);
        writeFile(path.string() + ".behaviour", behaviour);
        return path;
    }
    // Each run's arguments, in order.
    Calls calls(const std::string& name) const {
        // A tool that never ran has no calls file; the stream then fails to open and the result is
        // empty.
        std::ifstream file((root.path() / "tools" / name).string() + ".calls");
        Calls runs;
        std::vector<std::string> arguments;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty()) {
                arguments.push_back(line);
                continue;
            }
            // An empty line ends a run, and the exchange leaves the list empty for the next one.
            // The lines "reset", "Accessibility", "com.dravik.Vell" and "" make one run of three
            // arguments. Arguments checked this way must therefore be neither empty nor contain
            // line breaks.
            runs.push_back(std::exchange(arguments, {}));
        }
        return runs;
    }
    // Building the tools also gives killall and tccutil an empty behaviour, so a test that wants
    // one of them to fail must set that after this call.
    MaintenanceTools tools(std::string bundleIdentifier = "com.dravik.Vell") {
        return MaintenanceTools({tool("killall"), tool("tccutil"), preferences, caches, std::move(bundleIdentifier)});
    }
    // Drives the loop until the task is done; an error thrown in the task comes out here, which
    // the permissions test relies on.
    void await(Task<void> task) { finish(loop, std::move(task)); }

    // The names left in a folder, sorted.
    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // A directory iterator has no fixed order. Sorting is by character code: a leading dot
        // comes first, and capitals come before small letters.
        std::sort(names.begin(), names.end());
        return names;
    }

    RunLoop loop;
    // Must stay declared before the two paths below, which are initialised from it. They are paths
    // only; a test creates the folders it needs.
    TemporaryFolder root{"maintenance-tools"};
    const fs::path preferences = root.path() / "Preferences";
    const fs::path caches = root.path() / "caches";
};

TEST_F(MaintenanceToolsTest, RunPassesTheArgumentsAsTheyAreAndThrowsForAnyEndButExitZero) {
    const fs::path echo = tool("echo");
    // A shell would split, expand or interpret each of these; they must arrive as five unchanged
    // arguments.
    MaintenanceTools::run(echo, {"two words", "$HOME", ";", "'quoted'", "*"});
    EXPECT_THAT(calls("echo"), ElementsAre(ElementsAre("two words", "$HOME", ";", "'quoted'", "*")));

    // The output is the standard output, a line break, then the error output: "said\n" and "went
    // wrong\n" give "said\n\nwent wrong\n", and a silent tool gives just "\n". For a tool ended by
    // a signal, the status is the signal's number.
    const struct {
        const char* behaviour;
        std::int32_t status;
        const char* output;
    } failures[] = {
        {"out said\nerr went wrong\nexit 3", 3, "said\n\nwent wrong\n"},
        {"exit 1", 1, "\n"},
        {"out partial\nsignal 9", SIGKILL, "partial\n\n"},
        {"signal 15", SIGTERM, "\n"},
    };
    for (const auto& failure : failures) {
        const fs::path path = tool("failing", failure.behaviour);
        try {
            MaintenanceTools::run(path, {});
            ADD_FAILURE() << failure.behaviour << ": no error";
        } catch (const ToolError& error) {
            EXPECT_EQ(error.commandName(), "failing");
            EXPECT_EQ(error.status(), failure.status) << failure.behaviour;
            EXPECT_EQ(error.output(), failure.output) << failure.behaviour;
        }
    }
}

TEST_F(MaintenanceToolsTest, RunThrowsTheSystemsErrorForAToolThatCannotStart) {
    // Here no process runs, so there is no exit status to report and the error is not a ToolError.
    EXPECT_THROW(MaintenanceTools::run(root.path() / "missing", {}), std::system_error);
    EXPECT_THROW(MaintenanceTools::run({}, {}), std::system_error);
}

TEST_F(MaintenanceToolsTest, RunReadsPastTheOutputLimitUntilTheToolEndsAndKeepsTheLimitOfEach) {
    // Far more than a pipe holds, on both outputs: a reader that stopped at the limit would leave the tool
    // blocked on its full pipe and never see it end.
    const fs::path talkative = tool("talkative", "out-bytes 1000000\nerr-bytes 700000\nexit 4");
    try {
        MaintenanceTools::run(talkative, {});
        ADD_FAILURE() << "no error";
    } catch (const ToolError& error) {
        EXPECT_EQ(error.status(), 4);
        // Each output is cut to the limit and one line break joins them, hence the extra 1. The
        // first character that is not an x is that line break, at the index equal to the limit.
        // This holds only while both byte counts above are no smaller than the limit.
        EXPECT_EQ(error.output().size(), 2 * MaintenanceTools::kOutputLimit + 1);
        EXPECT_EQ(error.output().find_first_not_of('x'), MaintenanceTools::kOutputLimit);
    }
}

TEST_F(MaintenanceToolsTest, ResettingControlCenterIgnoresAFailedKillallAndRemovesItsPreferences) {
    // Removal goes by the prefix "com.apple.controlcenter", with case respected and no dot
    // required after it. The helper's file therefore goes too, while the names with a leading dot,
    // a capital C or the shorter "control" stay.
    const std::vector<std::string> byHostFiles = {
        "com.apple.controlcenter.8A1B2C3D.plist",
        "com.apple.controlcenter.plist",
        "com.apple.controlcenterhelper.plist",
        ".com.apple.controlcenter.8A1B2C3D.plist",
        "com.apple.control.8A1B2C3D.plist",
        "com.apple.Controlcenter.8A1B2C3D.plist",
        "com.example.plist",
    };
    for (const std::string& name : byHostFiles) writeFile(preferences / "ByHost" / name, "x");
    // A folder with the prefix is removed just like a file.
    fs::create_directories(preferences / "ByHost" / "com.apple.controlcenter.folder");
    writeFile(preferences / "com.apple.controlcenter.plist", "x");
    writeFile(preferences / "com.example.plist", "x");
    const MaintenanceTools maintenance = tools();
    // Set after tools(), which would otherwise overwrite it with an empty behaviour and let
    // killall succeed.
    tool("killall", "err No matching processes belonging to you were found\nexit 1");

    await(maintenance.resetControlCenter());

    EXPECT_THAT(calls("killall"), ElementsAre(ElementsAre("ControlCenter")));
    EXPECT_THAT(namesIn(preferences), ElementsAre("ByHost", "com.example.plist"));
    EXPECT_THAT(namesIn(preferences / "ByHost"),
                ElementsAre(".com.apple.controlcenter.8A1B2C3D.plist", "com.apple.Controlcenter.8A1B2C3D.plist",
                            "com.apple.control.8A1B2C3D.plist", "com.example.plist"));
}

TEST_F(MaintenanceToolsTest, ResettingTheLayoutPositionsQuitsControlCenterAndThePreferencesDaemon) {
    writeFile(preferences / "com.apple.controlcenter.plist", "x");
    const MaintenanceTools maintenance = tools();
    tool("killall", "exit 1");

    await(maintenance.resetMenuBarLayoutPositions());

    // Both runs exit with 1, yet the second still follows the first and the file is still removed.
    EXPECT_THAT(calls("killall"), ElementsAre(ElementsAre("ControlCenter"), ElementsAre("cfprefsd")));
    EXPECT_THAT(namesIn(preferences), IsEmpty()) << "without a ByHost folder only the main file goes";
    await(maintenance.resetMenuBarLayoutPositions());  // nothing left to remove is no failure
}

TEST_F(MaintenanceToolsTest, ResettingPermissionsRunsTccutilForBothServicesAndStopsAtTheFirstFailure) {
    const MaintenanceTools maintenance = tools();
    await(maintenance.resetPermissions());
    EXPECT_THAT(calls("tccutil"), ElementsAre(ElementsAre("reset", "Accessibility", "com.dravik.Vell"),
                                              ElementsAre("reset", "ScreenCapture", "com.dravik.Vell")));

    // The double adds to its calls file, so without this the last check would also see the two
    // runs from before.
    fs::remove(root.path() / "tools" / "tccutil.calls");
    // The output is only white space, so the description below must come out without a colon.
    tool("tccutil", "out  \nexit 1");
    try {
        await(maintenance.resetPermissions());
        ADD_FAILURE() << "no error";
    } catch (const ToolError& error) {
        EXPECT_STREQ(error.what(), "tccutil failed with exit status 1.");
    }
    // The first reset failed, so no run for ScreenCapture may follow.
    EXPECT_THAT(calls("tccutil"), ElementsAre(ElementsAre("reset", "Accessibility", "com.dravik.Vell")));
}

TEST_F(MaintenanceToolsTest, ClearingCachesRemovesTheApplicationsFoldersOnly) {
    for (const char* name : {"com.dravik.Vell", "com.dravik.vell", "com.example"}) {
        writeFile(caches / name / "inner" / "file", "x");
    }
    tools().clearCaches();
    EXPECT_THAT(namesIn(caches), ElementsAre("com.example"));
    tools().clearCaches();  // absent folders are no failure

    // The two names differ only in case, so this part needs a file system that tells them apart.
    // With the small-letter identifier both names to clear are the same, and the folder with the
    // capital has to survive.
    writeFile(caches / "com.dravik.vell" / "imageCache.json", "x");
    writeFile(caches / "com.dravik.Vell" / "file", "x");
    tools("com.dravik.vell").clearCaches();
    EXPECT_THAT(namesIn(caches), ElementsAre("com.dravik.Vell", "com.example"))
        << "one name, one folder, when the identifier is the image cache's";
}

TEST_F(MaintenanceToolsTest, ClearingCachesRemovesALinkAsItselfWithoutFollowingIt) {
    // The target lies outside the caches, and one link points to a folder, the other to a file.
    // Following either would destroy the file checked at the end.
    const fs::path elsewhere = root.path() / "elsewhere";
    writeFile(elsewhere / "precious", "x");
    fs::create_directories(caches);
    fs::create_directory_symlink(elsewhere, caches / "com.dravik.Vell");
    fs::create_symlink(elsewhere / "precious", caches / "com.dravik.vell");

    tools().clearCaches();

    EXPECT_THAT(namesIn(caches), IsEmpty());
    EXPECT_EQ(readFile(elsewhere / "precious"), "x");
}

TEST_F(MaintenanceToolsTest, ClearingCachesRefusesANameThatIsNotOneFolderInsideTheCaches) {
    writeFile(caches / "com.dravik.vell" / "imageCache.json", "x");
    writeFile(caches / "other" / "file", "x");
    writeFile(root.path() / "outside", "x");
    // Appended to the caches path, the empty name and "." mean the caches folder itself, ".." and
    // "../outside" leave it, and "/" replaces it altogether. The others hold a separator, so they
    // are not one plain folder name.
    for (const char* name : {"", ".", "..", "../outside", "com.dravik/Vell", "/", "com.dravik.Vell/"}) {
        EXPECT_THROW(tools(name).clearCaches(), std::invalid_argument) << '"' << name << '"';
    }
    // The image cache's folder, which a valid call removes, is still there: the name has to be
    // checked before the first removal.
    EXPECT_THAT(namesIn(caches), ElementsAre("com.dravik.vell", "other")) << "nothing is removed";
    EXPECT_EQ(readFile(root.path() / "outside"), "x");
}

}  // namespace
}  // namespace vell::test
