/*
 * Covers the cleanup of old log files from its pure parts up to a started logger. Dates read from
 * the file system or the name give each listed file a creation date, the selection picks what to
 * remove from those dates, and starting the logger runs the whole chain on real files. The table
 * tests use fixed instants, while the tests on disk get real birth times, which the virtual clock
 * does not control.
 */
#include "Shared/Diagnostics/LogFileDates.h"
#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogRetention.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::days;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

const WallInstant kNow = VirtualTime::defaultWallStart();

// Removal goes by age first, then by count, and the result is ordered newest first. A file exactly
// at the cutoff stays. With equal dates the path decides, so of a, b and c with two places c goes.
// Protected files are kept at whatever age but use up places: with a limit of two, a nine-day-old
// protected file and a.log fill both, and b.log goes although it is only two hours old. Two
// protected files leave no place for others.
TEST(SelectFilesToRemoveTest, KeepsTheNewestWithinAgeAndCount) {
    const struct {
        const char* description;
        std::vector<LogFileEntry> entries;
        std::int64_t retentionDays;
        std::int64_t maxFileCount;
        std::set<fs::path> protectedURLs;
        std::vector<fs::path> removed;
    } cases[] = {
        {"all young and few", {{"/l/a.log", kNow - 1h}, {"/l/b.log", kNow - 2h}}, 2, 50, {}, {}},
        {"too old, newest first", {{"/l/a.log", kNow - days(3)}, {"/l/b.log", kNow - 1h}, {"/l/c.log", kNow - days(5)}},
         2, 50, {}, {"/l/a.log", "/l/c.log"}},
        {"exactly at the cutoff stays", {{"/l/a.log", kNow - days(2)}}, 2, 50, {}, {}},
        {"too many: the oldest go", {{"/l/a.log", kNow - 3h}, {"/l/b.log", kNow - 1h}, {"/l/c.log", kNow - 2h}}, 2, 2, {},
         {"/l/a.log"}},
        {"equal dates by path", {{"/l/b.log", kNow}, {"/l/a.log", kNow}, {"/l/c.log", kNow}}, 2, 2, {}, {"/l/c.log"}},
        {"protected files count and stay",
         {{"/l/new.log", kNow - days(9)}, {"/l/a.log", kNow - 1h}, {"/l/b.log", kNow - 2h}},
         2, 2, {"/l/new.log"}, {"/l/b.log"}},
        {"a protected file counts even when not listed", {{"/l/a.log", kNow - 1h}, {"/l/b.log", kNow - 2h}}, 2, 2,
         {"/l/elsewhere.log"}, {"/l/b.log"}},
        {"no room beside the protected ones", {{"/l/a.log", kNow - 1h}, {"/l/b.log", kNow}}, 2, 2,
         {"/l/new.log", "/l/previous.log"}, {"/l/b.log", "/l/a.log"}},
        {"distant past", {{"/l/a.log", distantPast()}, {"/l/b.log", kNow}}, 3650, 50, {}, {"/l/a.log"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(selectFilesToRemove(testCase.entries, testCase.retentionDays, testCase.maxFileCount, kNow,
                                      testCase.protectedURLs),
                  testCase.removed)
            << testCase.description;
    }
}

class LogRetentionTest : public test::DiagnosticsFixture {
protected:
    // Real files, created in this order. Birth times of files made within one clock tick are equal, so tests
    // name them such that the tie-break by path gives the same order as their birth.
    void createInOrder(const std::vector<std::string>& names) {
        // The order of creation is what counts, as the birth time outranks the date in the name
        // where the file system records one.
        for (const auto& name : names) test::writeFile(logFolder() / name, "old\n");
    }
};

TEST_F(LogRetentionTest, CreationDateFallsBackToTheNameThenTheModificationTime) {
    // Names are read in the process's time zone, UTC here.
    const WallInstant birth = kNow - days(1);
    const WallInstant modification = kNow - 1h;
    const WallInstant named = std::chrono::sys_days(std::chrono::year(2025) / 3 / 4) + 5h + 6min + 7s;
    // A birth time wins over a valid name, and a valid name wins over the modification time. A
    // name counts only when the entire stamp and suffix are well formed: _12 is accepted, while
    // month 13, an empty suffix, a leading zero as in _02, or a space in place of the underscore
    // fall back to the modification time. With no date at all the file counts as infinitely old,
    // so it is among the first to go.
    const struct {
        LogFileDates dates;
        const char* name;
        WallInstant expected;
    } cases[] = {
        {{birth, modification}, "vell_2025-03-04_05-06-07.log", birth},
        {{std::nullopt, modification}, "vell_2025-03-04_05-06-07.log", named},
        {{std::nullopt, modification}, "vell_2025-03-04_05-06-07_12.log", named},
        {{std::nullopt, modification}, "notes.log", modification},
        {{std::nullopt, modification}, "vell_2025-13-04_05-06-07.log", modification},
        {{std::nullopt, modification}, "vell_2025-03-04_05-06-07_.log", modification},
        {{std::nullopt, modification}, "vell_2025-03-04_05-06-07_02.log", modification},
        {{std::nullopt, modification}, "vell_2025-03-04 05-06-07.log", modification},
        {{std::nullopt, std::nullopt}, "notes.log", distantPast()},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(creationDate(testCase.dates, testCase.name), testCase.expected) << testCase.name;
    }
}


TEST_F(LogRetentionTest, TheFileSystemsDatesAreRead) {
    // File systems may stamp with a coarser clock than now() reads, so a file's time can lie
    // slightly before an instant taken earlier. The second of slack absorbs that.
    const auto before = WallInstant(std::chrono::system_clock::now()) - 1s;
    test::writeFile(logFolder() / "notes.log", "");
    const auto dates = readLogFileDates(logFolder() / "notes.log");
    ASSERT_TRUE(dates.modification);
    EXPECT_GE(*dates.modification, before);
    // Not every file system records birth times, so their absence is no failure here.
    if (dates.birth) {
        EXPECT_GE(*dates.birth, before);
    }
    // A missing file gives empty dates, not an exception.
    EXPECT_FALSE(readLogFileDates(logFolder() / "missing.log").modification);
}

TEST_F(LogRetentionTest, OnlyVisibleFilesWithTheLogExtensionAreListed) {
    for (const auto name : {"vell_a.log", "notes.log", ".hidden.log", "notes.txt", "upper.LOG", "log", "archive.log.gz"}) {
        test::writeFile(logFolder() / name, "");
    }
    // A folder is left out even when its name ends in .log.
    fs::create_directories(logFolder() / "folder.log");
    std::vector<std::string> listed;
    for (const auto& entry : listLogFiles(logFolder())) listed.push_back(entry.url.filename().string());
    EXPECT_THAT(listed, UnorderedElementsAre("vell_a.log", "notes.log"));
    // A folder that cannot be read is an error, distinct from an empty list, so callers must be
    // ready to catch it.
    EXPECT_THROW(listLogFiles(root / "missing"), fs::filesystem_error);
}

TEST_F(LogRetentionTest, StartingRemovesTheSurplusOldestFiles) {
    createInOrder({"zeta.log", "vell_2025-01-03_00-00-00.log", "vell_2025-01-02_00-00-00.log", "vell_2025-01-01_00-00-00.log"});
    test::writeFile(logFolder() / ".hidden.log", "");
    test::writeFile(logFolder() / "notes.txt", "");

    // The new segment takes one of the three places, leaving two for the youngest of the old
    // files, which are those named 01-02 and 01-01. The dates in the names run against the order
    // of creation, so judging by name would keep 01-03 instead. The hidden file and notes.txt
    // neither count nor go.
    startApplicationLogger({.maxFileCount = 3});
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{".hidden.log", "notes.txt", "vell_2025-01-01_00-00-00.log",
                                                          "vell_2025-01-02_00-00-00.log", "vell_2026-01-01_00-00-00.log"}));
    const auto messages = systemLog.messages("DiagnosticLogger");
    EXPECT_THAT(std::vector<std::string>(messages.begin() + 1, messages.end()),
                ElementsAre("Removed old log file: vell_2025-01-03_00-00-00.log", "Removed old log file: zeta.log"));
}

TEST_F(LogRetentionTest, StartingRemovesFilesOlderThanTheRetention) {
    createInOrder({"vell_2025-01-01_00-00-00.log", "other.log"});  // their order does not matter here
    // The files just made carry real birth times, so the virtual clock is moved three days past
    // the real one to make them older than the two days allowed. This has to come before the
    // start, which runs the cleanup.
    time.setWallTime(WallInstant(std::chrono::system_clock::now()) + days(3));
    const auto logger = startApplicationLogger({.retentionDays = 2});
    EXPECT_EQ(logFolderNames(), std::vector<std::string>{logger->currentLogFile()->filename().string()});
}

}  // namespace
}  // namespace vell
