/*
 * Runs the built `open` tool and the relaunch shell command as real processes on a small made-up
 * bundle. The bundle's executable is a script that creates a mark file, and that file is the proof
 * that the application was started. Since other processes do the work, the tests wait in real
 * time.
 */
#include "Vell/UI/Settings/AppLanguageOverride.h"
#include "tests/Support/BuildTree.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/ToolProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vell {
namespace {

using namespace std::chrono_literals;

// An application bundle under a folder whose name has spaces, whose executable leaves a mark when it starts.
class RelaunchCommandTest : public ::testing::Test {
protected:
    RelaunchCommandTest() {
        const auto contents = bundle / "Contents";
        std::filesystem::create_directories(contents / "MacOS");
        std::ofstream(contents / "Info.plist")
            << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
            << "<key>CFBundleExecutable</key><string>Started</string></dict></plist>";
        const auto executable = contents / "MacOS" / "Started";
        std::ofstream(executable) << "#!/bin/sh\ntouch \"" << mark.string() << "\"\n";
        // A newly written file is not executable, and the bundle could not be started without
        // this.
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    }
    // Real processes: each look again until a bound.
    bool markAppears() const {
        // Returns as soon as the mark is there; the 30 s is the limit for a slow machine and is
        // spent in full only on failure.
        for (const auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
            if (std::filesystem::exists(mark)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Declared first because the two paths below are built from it.
    const test::TemporaryFolder folder{"relaunch"};
    // The spaces and the double quotes break any command that passes the path on without proper
    // quoting.
    const std::filesystem::path bundle = folder.path() / "My Apps" / "Vell \"beta\".app";
    const std::filesystem::path mark = folder.path() / "started";
};

TEST_F(RelaunchCommandTest, TheOpenToolStartsTheBundlesExecutableAndRefusesWhatIsNoBundle) {
    const std::string open = test::builtTool("open").string();
    EXPECT_EQ(test::runTool(open, {bundle.string()}).status, 0);
    EXPECT_TRUE(markAppears());
    EXPECT_EQ(test::runTool(open, {folder.path().string()}).status, 1);
    EXPECT_EQ(test::runTool(open, {}).status, 1);
}

TEST_F(RelaunchCommandTest, TheRelaunchShellWaitsForTheOldProcessThenOpensTheBundleWhosePathHasSpaces) {
    const pid_t old = fork();
    // Must stop the test if the fork failed: with -1 as the process, the `kill` below would signal
    // every process it may reach.
    ASSERT_GE(old, 0);
    if (old == 0) {
        pause();
        // Leaves the child without running the exit handlers it inherited from the test program.
        _exit(0);
    }
    std::vector<std::string> arguments =
        AppLanguageOverride::relaunchArguments(old, bundle.string(), test::builtTool("open").string());
    test::ToolProcess shell("/bin/sh", arguments);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(std::filesystem::exists(mark)) << "not while the old process lives";
    kill(old, SIGKILL);
    // Until it is reaped, a killed child keeps its process number, and a check for that number
    // would still find it.
    waitpid(old, nullptr, 0);
    EXPECT_TRUE(markAppears());
    EXPECT_EQ(shell.wait(), 0);
}

}  // namespace
}  // namespace vell
