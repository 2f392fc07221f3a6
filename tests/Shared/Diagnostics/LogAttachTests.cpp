/*
 * Tests a logger that joins a file chosen elsewhere, as a service does with the application's
 * file, through attach() instead of setEnabled(). Application and service are two loggers in one
 * process here, both on the fixture's queue and clock; settle() between their calls fixes the
 * order of their lines. The last two tests take the path checks alone: approveLogFilePath()
 * accepts only files at the top of the log folder, approveServiceLogPath() whatever lies strictly
 * below it. Both return the resolved path, or nothing when they refuse.
 */
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/LogFileApproval.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Counts matches that do not overlap, going on behind each one. The part must not be empty: the
// search would then find the same position again and not end.
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class LogAttachTest : public test::DiagnosticsFixture {
protected:
    // A service's logger, writing into `file`.
    std::shared_ptr<DiagnosticLogger> attachedService(const fs::path& file) {
        auto service = makeLogger();
        EXPECT_TRUE(service->attach(file));
        // Lets the service's header reach the file before a test reads it or adds lines.
        settle();
        return service;
    }
};

TEST_F(LogAttachTest, AServiceWritesItsLinesIntoTheApplicationsFile) {
    const auto application = startApplicationLogger();
    const auto file = *application->currentLogFile();
    // The second between the two starts tells the headers apart: the application's says 00:00:00,
    // the service's 00:00:01.
    time.advance(1s);
    const auto service = attachedService(file);

    EXPECT_TRUE(service->isEnabled());
    EXPECT_FALSE(service->isRotationOwner());
    EXPECT_EQ(service->currentLogFile(), file);
    DiagLog("Listener", service).debug("Listener received start request");
    settle();  // two processes' lines are not ordered with each other
    DiagLog("Bridging", application).info("getWindowList: 3 windows");
    settle();
    // The service appends a header of its own behind the application's and leaves the existing
    // text in place.
    EXPECT_EQ(test::readFile(file), test::expectedHeader("2026-01-01 00:00:00.000") +
                                        test::expectedHeader("2026-01-01 00:00:01.000") +
                                        "2026-01-01 00:00:01.000 [DEBUG] [Listener] Listener received start request\n"
                                        "2026-01-01 00:00:01.000 [INFO] [Bridging] getWindowList: 3 windows\n");
}

TEST_F(LogAttachTest, AttachingToTheFileInUseChangesNothing) {
    const auto application = startApplicationLogger();
    const auto file = *application->currentLogFile();
    const auto service = attachedService(file);
    // Holds both headers already; attaching again must add neither a third one nor a closing line.
    const auto before = test::readFile(file);
    EXPECT_TRUE(service->attach(file));
    settle();
    EXPECT_EQ(test::readFile(file), before);
}

TEST_F(LogAttachTest, AttachingToANewFileClosesTheOldOne) {
    const auto application = startApplicationLogger();
    const auto first = *application->currentLogFile();
    const auto service = attachedService(first);
    time.advance(1s);
    // This file does not exist yet; attach() creates it. The service's closing line goes into the
    // first file although the application still has that one open.
    const auto second = logFolder() / "vell_2026-01-01_00-00-01.log";
    EXPECT_TRUE(service->attach(second));
    settle();

    EXPECT_THAT(test::readFile(first), EndsWith("\n2026-01-01 00:00:01.000 [DiagnosticLogger] Diagnostic logging stopped\n"));
    EXPECT_EQ(test::readFile(second), test::expectedHeader("2026-01-01 00:00:01.000"));
    EXPECT_EQ(service->currentLogFile(), second);
}

TEST_F(LogAttachTest, ARefusedOrUnopenableFileLeavesTheServiceWhereItWas) {
    const auto application = startApplicationLogger();
    const auto file = *application->currentLogFile();
    // The name passes the path check, but a directory cannot be opened for writing, so the failure
    // comes from the open itself, with EISDIR.
    fs::create_directories(logFolder() / "folder.log");
    const auto fresh = makeLogger();
    EXPECT_FALSE(fresh->attach(logFolder() / "folder.log"));
    EXPECT_FALSE(fresh->isEnabled());
    EXPECT_EQ(systemLog.records().back().message,
              "Failed to open log file at " + (logFolder() / "folder.log").string() + ": errno " + std::to_string(EISDIR));

    const auto service = attachedService(file);
    // Two ways to fail: the first path lies outside the log folder and is refused, the second is
    // approved and fails to open. The old file must stay in use in both cases, so it may not be
    // closed before the new one is open.
    for (const auto& target : {root / "outside.log", logFolder() / "folder.log"}) {
        EXPECT_FALSE(service->attach(target)) << target;
        EXPECT_TRUE(service->isEnabled());
        EXPECT_EQ(service->currentLogFile(), file);
    }
    // The refusal has to come before the open, which would have created the file.
    EXPECT_FALSE(fs::exists(root / "outside.log"));
    DiagLog("Listener", service).info("still here");
    settle();
    EXPECT_THAT(test::readFile(file), EndsWith("[Listener] still here\n"));
}

TEST_F(LogAttachTest, AServiceNeverRemovesLogFiles) {
    const std::vector<std::string> others{"vell_2025-01-01_00-00-00.log", "vell_2025-01-02_00-00-00.log", "other.log"};
    for (const auto& name : others) test::writeFile(logFolder() / name, "old\n");
    // The files just written carry the host's real modification time. Putting the clock 30 days
    // past it makes them too old for the one-day retention below, whether age is taken from the
    // name or from the file.
    time.setWallTime(WallInstant(std::chrono::system_clock::now()) + std::chrono::days(30));
    const auto file = logFolder() / "vell_2026-01-01_00-00-00.log";
    test::writeFile(file, "");

    auto service = makeLogger();
    // With each limit at 1, a logger that owned rotation would have cause to remove the old files
    // and to start a new one.
    service->setRotationPolicy({.maxFileSizeBytes = 1, .rotationInterval = 1, .retentionDays = 1, .maxFileCount = 1});
    EXPECT_TRUE(service->attach(file));
    DiagLog("Listener", service).info(std::string(100'000, 'x'));  // far past the size limit
    // Gives a rotation by time the chance to come due as well.
    time.advance(1min);

    // Three old files and the attached one make four: a removal would lower the count, a rotation
    // would raise it.
    EXPECT_EQ(logFolderNames().size(), others.size() + 1) << "neither retention nor rotation in a service";
    EXPECT_EQ(service->currentLogFile(), file);
}

TEST_F(LogAttachTest, AttachingOpensTheResolvedFile) {
    const auto application = startApplicationLogger();
    const auto file = *application->currentLogFile();
    fs::create_directory_symlink(logFolder(), root / "linked-logs");
    const auto service = attachedService(root / "linked-logs" / file.filename());
    EXPECT_EQ(service->currentLogFile(), file);
    // Two headers in the real file show that the service wrote into it through the linked folder.
    EXPECT_EQ(countOf(test::readFile(file), "Vell Diagnostic Log"), 2u);
}

TEST_F(LogAttachTest, OnlyFilesDirectlyInsideTheLogFolderAreApproved) {
    const auto folder = logFolder();
    fs::create_directories(folder / "sub");
    fs::create_directories(root / "LogsX");
    test::writeFile(folder / "real.log", "");
    test::writeFile(root / "secret.txt", "");
    fs::create_directory_symlink(folder, root / "linked-logs");
    // This link sits inside the folder but leads to its ancestor, so "escape/secret.txt" looks
    // like a path below the folder and resolves to a file outside it.
    fs::create_directory_symlink(root, folder / "escape");
    fs::create_symlink(folder / "real.log", folder / "alias.log");
    fs::create_symlink(root / "secret.txt", folder / "secret.log");

    // The first case names a file that does not exist, so approval does not depend on existence.
    // alias.log passes as real.log because both ends of the link lie in the folder, whereas
    // secret.log resolves to root / "secret.txt" and is refused.
    const struct {
        fs::path sent;
        std::optional<fs::path> approved;
    } cases[] = {
        {folder / "vell_2026-01-01_00-00-00.log", folder / "vell_2026-01-01_00-00-00.log"},
        {folder / "." / "real.log", folder / "real.log"},
        {root / "linked-logs" / "real.log", folder / "real.log"},
        {folder / "alias.log", folder / "real.log"},
        {folder / "secret.log", std::nullopt},  // a link that leads out of the folder
        {folder / "escape" / "secret.txt", std::nullopt},
        {folder / ".." / "Logs" / "real.log", std::nullopt},  // ".." is refused even when it would lead back
        {folder / "sub" / "nested.log", std::nullopt},
        {folder, std::nullopt},
        {folder / "", std::nullopt},
        {root / "LogsX" / "real.log", std::nullopt},
        {fs::path("state/Vell/Logs/real.log"), std::nullopt},  // relative
        {fs::path(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(approveLogFilePath(testCase.sent, folder), testCase.approved) << testCase.sent;
    }
    // The folder is brought into the same form as the path before the two are compared; otherwise
    // its spelling would decide the outcome.
    EXPECT_EQ(approveLogFilePath(folder / "real.log", folder / ""), folder / "real.log") << "a trailing slash";
    EXPECT_EQ(approveLogFilePath(folder / "real.log", root / "linked-logs"), folder / "real.log") << "a linked folder";
}

// The services' own check comes first: dot segments are taken as written, links then followed, and anything
// strictly below the folder passes (the attach then holds the file to the folder's top).
TEST_F(LogAttachTest, AServiceApprovesPathsStrictlyBelowTheLogFolderOnceStandardisedAndResolved) {
    const auto folder = logFolder();
    // "Logs-old", like "LogsX" in the last case, begins with the folder's own text, so comparing
    // the paths as plain strings would accept files in it. The comparison has to go by whole path
    // components.
    const auto sibling = folder.parent_path() / "Logs-old";
    fs::create_directories(folder / "sub");
    fs::create_directories(sibling);
    test::writeFile(folder / "real.log", "");
    test::writeFile(root / "secret.txt", "");
    fs::create_directory_symlink(folder, root / "linked-logs");
    fs::create_directory_symlink(root, folder / "escape");
    fs::create_symlink(root / "secret.txt", folder / "secret.log");
    // Standardised first, "link/.." is the folder; followed first, it would be the link's parent.
    fs::create_directory_symlink(sibling, folder / "link");

    // For "link/../real.log", taking the dots as written gives Logs/real.log, which passes;
    // following the link first would lead to Logs-old, its parent, and a real.log beside the log
    // folder. Unlike the check above, this one accepts "../Logs/real.log" and "sub/nested.log".
    // "sub/.." comes out as the folder itself, which is not strictly below it.
    const struct {
        fs::path sent;
        std::optional<fs::path> approved;
    } cases[] = {
        {folder / "real.log", folder / "real.log"},
        {folder / "new.log", folder / "new.log"},
        {folder / "." / "real.log", folder / "real.log"},
        {folder / ".." / "Logs" / "real.log", folder / "real.log"},
        {folder / "link" / ".." / "real.log", folder / "real.log"},
        {root / "linked-logs" / "real.log", folder / "real.log"},
        {folder / "sub" / "nested.log", folder / "sub" / "nested.log"},
        {folder / "secret.log", std::nullopt},
        {folder / "escape" / "secret.txt", std::nullopt},
        {folder / ".." / "secret.txt", std::nullopt},
        {folder, std::nullopt},
        {folder / "", std::nullopt},
        {folder / "sub" / "..", std::nullopt},
        {sibling / "real.log", std::nullopt},
        {fs::path(folder.string() + "X") / "real.log", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(approveServiceLogPath(testCase.sent, folder), testCase.approved) << testCase.sent;
    }
    // The folder is given through a link and with a trailing slash at once, and the result still
    // names the real path.
    EXPECT_EQ(approveServiceLogPath(folder / "real.log", root / "linked-logs" / ""), folder / "real.log");
}

}  // namespace
}  // namespace vell
