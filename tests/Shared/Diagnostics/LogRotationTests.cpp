/*
 * Drives the logger through rotations by size and by age, using virtual time to fire its
 * five-second tick. A rotation opens a new segment, notes the change in the old one, runs the
 * rotate hook and then queues the cleanup; the tests step in at these points to make the opening
 * fail, close the log or move the folder. Size is checked at ticks and also after a stride of
 * written bytes. A tiny size limit is the usual way here to force a rotation at each tick.
 */
#include "Shared/Diagnostics/DiagLog.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

class LogRotationTest : public test::DiagnosticsFixture {
protected:
    // Lines of about 1 KiB, enough of them to pass one size check.
    static void logOneStride(const DiagLog& log) {
        const std::string payload(1000, 'x');
        // Only the payload is counted, while each line also carries a time stamp and category, so
        // the bytes logged are sure to exceed the stride.
        for (std::int64_t written = 0; written < DiagnosticLogger::kSizeCheckStride; written += 1000) log.debug(payload);
    }

    std::vector<std::string> rotationMessages() const {
        std::vector<std::string> found;
        for (const auto& message : systemLog.messages("DiagnosticLogger")) {
            // The prefix catches both "Rotated" and "Rotation", so successes and failures come
            // back in the order they were logged.
            if (message.starts_with("Rotat")) found.push_back(message);
        }
        return found;
    }
};

TEST_F(LogRotationTest, WithoutLimitsThereIsNoRotation) {
    // Zero means no limit for both settings. The stride of lines and the two days of ticks would
    // otherwise each give a reason to rotate.
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 0, .rotationInterval = 0});
    logOneStride(DiagLog("Bridging", logger));
    time.advance(48h);
    EXPECT_EQ(logFolderNames(), std::vector<std::string>{"vell_2026-01-01_00-00-00.log"});
}

TEST_F(LogRotationTest, AnOldSegmentRotatesAtTheNextTick) {
    int rotations = 0;
    const auto logger = makeLogger();
    logger->setOnRotate([&] { ++rotations; });
    logger->setRotationPolicy({.rotationInterval = 3600});
    logger->setEnabled(true);
    const auto first = *logger->currentLogFile();

    // The last tick before the hour falls at 3595 s, when the segment is still too young. The next
    // one, at 3600 s, finds the age equal to the interval, and that is enough to rotate.
    time.advance(3595s);
    EXPECT_EQ(rotations, 0);
    time.advance(5s);
    EXPECT_EQ(rotations, 1);
    const auto second = logFolder() / "vell_2026-01-01_01-00-00.log";
    EXPECT_EQ(logger->currentLogFile(), second);
    // The old segment ends with the name of its successor, so a reader can follow the log from
    // file to file. The new one holds nothing but its header at this point.
    EXPECT_THAT(test::readFile(first),
                EndsWith("\n2026-01-01 01:00:00.000 [DiagnosticLogger] Rotated to vell_2026-01-01_01-00-00.log\n"));
    EXPECT_EQ(test::readFile(second), test::expectedHeader("2026-01-01 01:00:00.000"));
    EXPECT_THAT(rotationMessages(), ElementsAre("Rotated diagnostic log to " + second.string()));

    time.advance(3600s);
    EXPECT_EQ(rotations, 2) << "the age counts from the new segment's start";
}

TEST_F(LogRotationTest, ANewIntervalAppliesToTheOpenSegmentAtTheFirstTick) {
    const auto logger = startApplicationLogger();
    time.advance(2h);  // includes any time the machine sleeps: the continuous clock counts it
    // Changing the policy neither rotates at once nor restarts the tick. The segment is already
    // two hours old, but it is replaced at the next tick, five seconds later, which gives the name
    // 02-00-05.
    logger->setRotationPolicy({.rotationInterval = 3600});
    time.advance(4999ms);
    EXPECT_EQ(logFolderNames().size(), 1u);
    time.advance(1ms);
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{"vell_2026-01-01_00-00-00.log", "vell_2026-01-01_02-00-05.log"}));
}

TEST_F(LogRotationTest, SizeIsCheckedAfterAStrideOfEntries) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 1000});
    const DiagLog log("Bridging", logger);
    log.debug("small");
    settle();
    EXPECT_EQ(logFolderNames().size(), 1u) << "one small line does not read the size";

    // No virtual time passes here, so the tick plays no part: the rotation comes from the check
    // made while writing. The clock still shows the first segment's second, which is why the new
    // name needs the suffix _2.
    logOneStride(log);
    settle();
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{"vell_2026-01-01_00-00-00.log", "vell_2026-01-01_00-00-00_2.log"}))
        << "a rotation within the segment's own second is counted";
}

TEST_F(LogRotationTest, ALimitBelowTheHeaderRotatesAtEveryTick) {
    int rotations = 0;
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10});
    // If the first hook were still called, the count would end far below zero.
    logger->setOnRotate([&] { rotations = -100; });
    logger->setOnRotate([&] { ++rotations; });  // replaces the first
    // The header alone exceeds ten bytes, so each new segment is over the limit as soon as it
    // exists. Ticks at 5, 10 and 15 s give three rotations, not an endless loop within one tick.
    time.advance(15s);
    EXPECT_EQ(rotations, 3);
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{"vell_2026-01-01_00-00-00.log", "vell_2026-01-01_00-00-05.log",
                                                          "vell_2026-01-01_00-00-10.log", "vell_2026-01-01_00-00-15.log"}));
}

TEST_F(LogRotationTest, AFailedRotationStaysOnTheSegmentAndRetries) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10});
    const auto current = *logger->currentLogFile();
    // The open segment moves away and a file takes the folder's place, so no new segment can be made there.
    fs::rename(logFolder(), root / "moved");
    // With a plain file at the folder's path, neither the folder nor a segment inside it can be
    // created.
    test::writeFile(logFolder(), "blocks the folder");

    // Two ticks pass, and each tries again with a name made from its own time.
    time.advance(10s);
    EXPECT_THAT(rotationMessages(),
                ElementsAre("Rotation failed to open " + (logFolder() / "vell_2026-01-01_00-00-05.log").string() +
                                "; staying on the current segment",
                            "Rotation failed to open " + (logFolder() / "vell_2026-01-01_00-00-10.log").string() +
                                "; staying on the current segment"));
    EXPECT_EQ(logger->currentLogFile(), current);
    DiagLog("Bridging", logger).info("still written");
    settle();
    // An open file stays writable after its folder is renamed, so the line lands in the moved
    // segment although the logger still reports the old path.
    EXPECT_THAT(test::readFile(root / "moved" / current.filename()), EndsWith("[Bridging] still written\n"));
}

TEST_F(LogRotationTest, SwitchingOffStopsTheTicks) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10});
    time.advance(5s);
    logger->setEnabled(false);
    // The tick at 5 s made the second file. An hour of further ticks would add hundreds if the
    // timer outlived the switch.
    time.advance(1h);
    EXPECT_EQ(logFolderNames().size(), 2u);
    EXPECT_FALSE(logger->currentLogFile());
}

TEST_F(LogRotationTest, ALineQueuedBeforeSwitchingOffIsDropped) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10});
    const DiagLog log("Bridging", logger);
    // The hook runs on the write queue: the line is queued behind it, and finds the file closed.
    logger->setOnRotate([&] {
        log.info("too late");
        logger->setEnabled(false);
    });
    time.advance(5s);
    const auto segment = logFolder() / "vell_2026-01-01_00-00-05.log";
    // The hook runs after the new segment is open, so the closing line goes there, directly behind
    // the header. The line logged first is missing because setEnabled closes the file before the
    // queue gets to it.
    EXPECT_EQ(test::readFile(segment), test::expectedHeader("2026-01-01 00:00:05.000") +
                                           "\n2026-01-01 00:00:05.000 [DiagnosticLogger] Diagnostic logging stopped\n");
}

TEST_F(LogRotationTest, AFolderThatCannotBeListedSkipsTheCleanup) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10});
    logger->setOnRotate([&] { fs::rename(logFolder(), root / "moved"); });  // before the cleanup is queued
    time.advance(5s);
    // The listing throws once the folder is gone. The cleanup turns that into an error record, and
    // the rotation that came before it stands.
    EXPECT_THAT(systemLog.messages("DiagnosticLogger").back(), StartsWith("Failed to clean up old log files: "));
    EXPECT_EQ(systemLog.records().back().level, LogLevel::error);
}

TEST_F(LogRotationTest, OnlyTheNewAndThePreviousSegmentSurviveWithOneFileAllowed) {
    const auto logger = startApplicationLogger({.maxFileSizeBytes = 10, .maxFileCount = 1});
    EXPECT_EQ(logFolderNames(), std::vector<std::string>{"vell_2026-01-01_00-00-00.log"});
    // The new and the previous segment are both protected, so two files stay despite the limit of
    // one. The rotation at 10 s makes the first segment neither of these, and it is removed.
    time.advance(10s);
    EXPECT_EQ(logFolderNames(), (std::vector<std::string>{"vell_2026-01-01_00-00-05.log", "vell_2026-01-01_00-00-10.log"}));
}

}  // namespace
}  // namespace vell
