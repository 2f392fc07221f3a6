/*
 * Tests reading the end of a log file, alone and through the logger. The logger takes its snapshot
 * on the write queue, behind the lines already logged, from the open file or, with logging off,
 * from the newest one listed. The text begins at a whole line and is valid UTF-8, and there is no
 * snapshot without a file, a positive limit or a living logger.
 */
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/LogFileDates.h"
#include "Shared/Diagnostics/LogFileListing.h"
#include "Shared/Diagnostics/LogTail.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::EndsWith;

class LogTailTest : public test::DiagnosticsFixture {};

TEST_F(LogTailTest, ReadsTheEndFromAWholeLine) {
    // When the file is longer than the limit, the tail is cut after its first line break, even if
    // it happens to begin at a line start: the last 9 of 13 bytes are "two\nthree", yet just
    // "three" is returned. Replacing invalid bytes comes on top of the limit, as each becomes
    // three bytes: a limit of 5 yields 8 bytes in the "b" case. In the last case the 12 bytes
    // begin inside the first check mark, and dropping the cut line removes the broken character
    // too.
    const struct {
        const char* contents;
        std::int64_t limit;
        const char* tail;
    } cases[] = {
        {"", 10, ""},
        {"one\ntwo\n", 100, "one\ntwo\n"},
        {"one\ntwo\n", 8, "one\ntwo\n"},  // exactly the limit: whole
        {"one\ntwo\n", 7, "two\n"},       // one byte more: the cut first line goes
        {"one\ntwo\nthree", 9, "three"},
        {"first line\nsecond", 6, ""},  // no line break in the tail: nothing whole to show
        {"a\nb\xff\xfe\n", 5, "b\xEF\xBF\xBD\xEF\xBF\xBD\n"},  // invalid bytes are replaced
        {"abc\n\xE2\x9C\x93\n\xE2\x9C\x93 done\n", 12, "\xE2\x9C\x93 done\n"},  // the cut line holds half a character
    };
    for (const auto& testCase : cases) {
        const auto file = root / "tail.log";
        test::writeFile(file, testCase.contents);
        EXPECT_EQ(readTail(file, testCase.limit), testCase.tail) << testCase.contents << " / " << testCase.limit;
    }
    EXPECT_THROW(readTail(root / "missing.log", 10), std::system_error);
}

TEST_F(LogTailTest, SnapshotOfTheCurrentFileHoldsEverythingLoggedBefore) {
    const auto logger = startApplicationLogger();
    const DiagLog log("MenuBarItemManager", logger);
    for (int i = 0; i < 50; ++i) log.debug("move: attempt " + std::to_string(i));

    const auto whole = run(logger->tailSnapshot(1 << 21));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->fileURL, *logger->currentLogFile());
    EXPECT_EQ(whole->text, test::readFile(*logger->currentLogFile()));
    EXPECT_THAT(whole->text, EndsWith("[DEBUG] [MenuBarItemManager] move: attempt 49\n"));

    // The last line is 70 bytes long, so 80 bytes also reach into the line before it, which must
    // be dropped.
    const auto end = run(logger->tailSnapshot(80));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text, "2026-01-01 00:00:00.000 [DEBUG] [MenuBarItemManager] move: attempt 49\n");
}

TEST_F(LogTailTest, WithLoggingOffTheNewestFileIsRead) {
    const auto logger = startApplicationLogger();
    const auto file = *logger->currentLogFile();
    logger->setEnabled(false);
    // Both decoys are created after the log file, so picking by date alone would return one of
    // them.
    test::writeFile(logFolder() / ".newer.log", "hidden");
    test::writeFile(logFolder() / "newer.txt", "other extension");

    EXPECT_EQ(logger->mostRecentLogFile(), file);
    EXPECT_TRUE(logger->hasLogFile());
    const auto snapshot = run(logger->tailSnapshot(1000));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->fileURL, file);
    EXPECT_THAT(snapshot->text, EndsWith("[DiagnosticLogger] Diagnostic logging stopped\n"));
}

TEST(NewestLogFileTest, IsTheLastCreatedAndTheFirstListedOfEquals) {
    const WallInstant start = VirtualTime::defaultWallStart();
    // On equal dates the first entry listed wins, here b.log before a.log, so the path does not
    // break the tie as it does when files are selected for removal. A lone file dated
    // distantPast() must still be found, so that value cannot double as "nothing found yet".
    const struct {
        std::vector<LogFileEntry> entries;
        std::optional<fs::path> newest;
    } cases[] = {
        {{}, std::nullopt},
        {{{"/l/a.log", start}, {"/l/b.log", start + 1s}, {"/l/c.log", start - 1s}}, "/l/b.log"},
        {{{"/l/b.log", start}, {"/l/a.log", start}}, "/l/b.log"},
        {{{"/l/a.log", distantPast()}}, "/l/a.log"},
    };
    for (const auto& testCase : cases) EXPECT_EQ(newestLogFile(testCase.entries), testCase.newest);
}

TEST_F(LogTailTest, NoSnapshotWithoutAFileOrALimit) {
    const auto logger = makeLogger();
    EXPECT_FALSE(logger->hasLogFile()) << "no folder yet";
    EXPECT_FALSE(run(logger->tailSnapshot(1000)));

    test::writeFile(logFolder() / ".hidden.log", "");
    test::writeFile(logFolder() / "notes.txt", "");
    EXPECT_FALSE(logger->mostRecentLogFile()) << "only hidden files and other extensions";
    EXPECT_FALSE(run(logger->tailSnapshot(1000)));

    const auto started = startApplicationLogger();
    // A file is open by now, so the limit alone is the reason for the empty result.
    for (const std::int64_t limit : {0, -1}) EXPECT_FALSE(run(started->tailSnapshot(limit))) << limit;
}

TEST_F(LogTailTest, NoSnapshotOnceTheLoggerIsGone) {
    auto logger = startApplicationLogger();
    auto snapshot = startTask(loop, logger->tailSnapshot(1000));
    // The pending snapshot must not keep the logger alive, and it has to finish with an empty
    // result instead of waiting forever.
    logger.reset();  // before the write queue reaches the read
    time.runUntilIdle();
    ASSERT_TRUE(snapshot.isFinished());
    EXPECT_FALSE(snapshot.result());
}

}  // namespace
}  // namespace vell
