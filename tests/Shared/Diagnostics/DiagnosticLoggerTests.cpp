/*
 * Covers the life of a log file under setEnabled(): its name, header, permissions and closing
 * line, and what is left when it cannot be made. File work is queued, so tests call settle()
 * before reading the folder or a file, while the logger's reports on itself are read from the
 * system log under "DiagnosticLogger". Further tests check the clamping of the rotation policy,
 * the choice of log folder, the values taken from a bundle, and the low-level open beneath it all.
 */
#include "Platform/Bundle/Bundle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/LogFileHandle.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

class DiagnosticLoggerTest : public test::DiagnosticsFixture {};

TEST_F(DiagnosticLoggerTest, SwitchingOnStartsANamedFileWithTheHeader) {
    // The file name keeps whole seconds, 05-04-03, while the header keeps the 21 ms as well.
    time.advance(5h + 4min + 3s + 21ms);
    const auto logger = startApplicationLogger();

    const auto file = logFolder() / "vell_2026-01-01_05-04-03.log";
    EXPECT_TRUE(logger->isEnabled());
    EXPECT_TRUE(logger->isRotationOwner());
    EXPECT_EQ(logger->currentLogFile(), file);
    EXPECT_EQ(test::readFile(file), test::expectedHeader("2026-01-01 05:04:03.021"));
    // "struct" is required: the function stat() hides the type of the same name.
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_THAT(systemLog.messages("DiagnosticLogger"), ElementsAre("Diagnostic logging started: " + file.string()));
}

TEST_F(DiagnosticLoggerTest, SwitchingOffEndsTheFileWithAClosingLine) {
    const auto logger = startApplicationLogger();
    // Copied now, because currentLogFile() is empty once logging is off.
    const auto file = *logger->currentLogFile();
    const DiagLog log("Bridging", logger);
    log.info("kept");
    // Two seconds apart, so the closing line must carry the time of switching off, not that of the
    // last entry.
    time.advance(2s);
    logger->setEnabled(false);
    // Must not turn up after the closing line, which has to remain the end of the file.
    log.info("dropped: logging is off");
    settle();

    EXPECT_FALSE(logger->isEnabled());
    EXPECT_FALSE(logger->currentLogFile());
    EXPECT_TRUE(logger->isRotationOwner()) << "switching off leaves the owner flag alone";
    EXPECT_EQ(test::readFile(file), test::expectedHeader("2026-01-01 00:00:00.000") +
                                        "2026-01-01 00:00:00.000 [INFO] [Bridging] kept\n"
                                        "\n2026-01-01 00:00:02.000 [DiagnosticLogger] Diagnostic logging stopped\n");
    EXPECT_THAT(systemLog.messages("DiagnosticLogger"),
                ElementsAre(StartsWith("Diagnostic logging started: "), "Diagnostic logging stopped"));
}

TEST_F(DiagnosticLoggerTest, AskingForTheCurrentStateChangesNothing) {
    const auto logger = makeLogger();
    // A new logger starts switched off, so this is already a repeat and must not report a stop.
    logger->setEnabled(false);
    logger->setEnabled(true);
    logger->setEnabled(true);
    settle();
    // A second file, named with "_2", would show that the repeated start was not ignored.
    EXPECT_EQ(logFolderNames(), std::vector<std::string>{"vell_2026-01-01_00-00-00.log"});

    logger->setEnabled(false);
    logger->setEnabled(false);
    // The five calls off, on, on, off, off leave one start and one stop.
    EXPECT_THAT(systemLog.messages("DiagnosticLogger"),
                ElementsAre(StartsWith("Diagnostic logging started: "), "Diagnostic logging stopped"));
}

TEST_F(DiagnosticLoggerTest, StartsWithinOneSecondAreCounted) {
    const auto logger = makeLogger();
    // The three starts fall in the same second and get the plain name, "_2" and "_3". One second
    // later the plain name is new again, so the fourth start has no number.
    for (int start = 0; start < 3; ++start) {
        logger->setEnabled(true);
        logger->setEnabled(false);
    }
    time.advance(1s);
    logger->setEnabled(true);
    settle();
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{"vell_2026-01-01_00-00-00.log", "vell_2026-01-01_00-00-00_2.log",
                                                          "vell_2026-01-01_00-00-00_3.log", "vell_2026-01-01_00-00-01.log"}));
}

TEST_F(DiagnosticLoggerTest, AFolderThatCannotBeMadeLeavesLoggingOff) {
    // A plain file at the folder's path makes creating the folder fail, whatever the user's rights
    // are.
    test::writeFile(logFolder(), "a file where the folder belongs");
    const auto logger = makeLogger();
    logger->setEnabled(true);
    DiagLog("Bridging", logger).info("nowhere to go");
    settle();

    EXPECT_FALSE(logger->isEnabled());
    EXPECT_FALSE(logger->currentLogFile());
    const auto records = systemLog.records();
    ASSERT_FALSE(records.empty());
    // The failure is reported by setEnabled() itself, so it comes before the "Bridging" message,
    // which still reaches the system log.
    const auto& failure = records.front();
    EXPECT_EQ(failure.level, LogLevel::error);
    EXPECT_EQ(failure.category, "DiagnosticLogger");
    EXPECT_THAT(failure.message, StartsWith("Failed to create log directory at " + logFolder().string() + ": "));
    EXPECT_EQ(test::readFile(logFolder()), "a file where the folder belongs");
}

TEST_F(DiagnosticLoggerTest, RotationPolicyIsStoredClamped) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
    // Size stops at 2^40, so 2^41 comes down to it; a negative interval becomes 0. Retention days
    // stay within 1 to 3650 and the file count within 1 to 10,000, so a zero there becomes 1,
    // while size and interval may be 0. An infinite interval becomes 0, not the maximum, and so
    // does NaN, which an ordinary clamp would pass through because its comparisons are false.
    const struct {
        RotationPolicy given;
        RotationPolicy stored;
    } cases[] = {
        {{}, {0, 0, 2, 50}},
        {{1'000'000, 3600, 7, 20}, {1'000'000, 3600, 7, 20}},
        {{std::uint64_t{1} << 41, -5, 0, 0}, {std::uint64_t{1} << 40, 0, 1, 1}},
        {{std::uint64_t{1} << 40, 31'536'000, 3650, 10'000}, {std::uint64_t{1} << 40, 31'536'000, 3650, 10'000}},
        {{0, 31'536'001, 3651, 10'001}, {0, 31'536'000, 3650, 10'000}},
        {{0, kInfinity, -1, -1}, {0, 0, 1, 1}},
        {{0, -kInfinity, 2, 50}, {0, 0, 2, 50}},
        {{0, kNotANumber, 2, 50}, {0, 0, 2, 50}},
    };
    const auto logger = makeLogger();
    EXPECT_EQ(logger->rotationPolicy(), (RotationPolicy{0, 0, 2, 50}));
    // One logger takes the cases in turn, so each call must replace the four values left by the
    // one before.
    for (const auto& testCase : cases) {
        logger->setRotationPolicy(testCase.given);
        EXPECT_EQ(logger->rotationPolicy(), testCase.stored)
            << testCase.given.maxFileSizeBytes << " " << testCase.given.rotationInterval << " "
            << testCase.given.retentionDays << " " << testCase.given.maxFileCount;
    }
}

TEST_F(DiagnosticLoggerTest, LogFolderFollowsTheStateFolder) {
    EXPECT_EQ(makeLogger()->logDirectoryURL(), logFolder());
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored, as the XDG rules say
    // With the relative path ignored, the folder falls back to the one below HOME, the same as
    // with the variable unset.
    EXPECT_EQ(defaultLogDirectory(), root / "home" / ".local" / "state" / "Vell" / "Logs");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(defaultLogDirectory(), root / "home" / ".local" / "state" / "Vell" / "Logs");
}

TEST_F(DiagnosticLoggerTest, EnvironmentComesFromTheBundle) {
    const auto bundlePath = root / "Pellis.xpc";
    test::writeFile(bundlePath / "Contents" / "Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>com.dravik.Vell.Pellis</string>
  <key>CFBundleShortVersionString</key><string>2.0</string>
  <key>CFBundleVersion</key><integer>7</integer>
</dict></plist>)");
    const auto bundle = Bundle::at(bundlePath);
    ASSERT_TRUE(bundle);
    // Identifier and versions are read from the property list above. It holds no process name, log
    // folder or system version; those describe the running test, whose system version varies by
    // host and is matched only by its start.
    const auto environment = DiagnosticEnvironment::forBundle(*bundle);
    EXPECT_EQ(environment.subsystem, "com.dravik.Vell.Pellis");
    EXPECT_EQ(environment.shortVersion, "2.0");
    EXPECT_EQ(environment.bundleVersion, "unknown") << "not text";
    EXPECT_EQ(environment.commit, "unknown") << "missing";
    EXPECT_EQ(environment.processName, "DiagnosticsTests");
    EXPECT_EQ(environment.logDirectory, logFolder());
    EXPECT_THAT(environment.systemVersion, StartsWith("Linux "));

    EXPECT_EQ(DiagnosticEnvironment::current().subsystem, "com.dravik.Vell") << "the test runner has no bundle";
}

TEST_F(DiagnosticLoggerTest, LogFilesAreOpenedPrivatelyAndNeverThroughALink) {
    fs::create_directories(logFolder());
    // With no mask in force, the 0600 below can only come from the mode given at opening; a usual
    // mask could hide a wider one.
    const auto previousMask = ::umask(0);
    LogFileHandle::openAppending(logFolder(), "private.log")->write("one\n");
    // The first handle is gone by the end of its statement, so this opens an existing file;
    // truncating it would lose "one".
    LogFileHandle::openAppending(logFolder(), "private.log")->write("two\n");
    ::umask(previousMask);
    struct stat status {};
    ASSERT_EQ(::stat((logFolder() / "private.log").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(test::readFile(logFolder() / "private.log"), "one\ntwo\n");

    test::writeFile(root / "elsewhere.txt", "untouched");
    fs::create_symlink(root / "elsewhere.txt", logFolder() / "link.log");
    fs::create_directory_symlink(logFolder(), root / "linked-folder");
    // Two links and three names that are not plain file names. Each must fail with its own error
    // code, so a refusal for the wrong reason also fails the test.
    const struct {
        fs::path folder;
        std::string name;
        int error;
    } refused[] = {
        {logFolder(), "link.log", ELOOP},
        {root / "linked-folder", "private.log", ENOTDIR},  // a link is no folder to a no-follow open
        {logFolder(), "../elsewhere.txt", EINVAL},
        {logFolder(), "..", EINVAL},
        {logFolder(), "", EINVAL},
    };
    for (const auto& attempt : refused) {
        try {
            LogFileHandle::openAppending(attempt.folder, attempt.name);
            // Reached only when the open did not throw.
            ADD_FAILURE() << attempt.name << " was opened";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code().value(), attempt.error) << attempt.name;
        }
    }
    // Opening link.log through the link would have reached this file.
    EXPECT_EQ(test::readFile(root / "elsewhere.txt"), "untouched");
}

}  // namespace
}  // namespace vell
