/*
 * Checks how log file names are made from wall-clock instants, read back into instants, and chosen
 * so that a taken name is not reused. Formatting and parsing both follow the process's time zone,
 * so the first test switches the zone midway and expects the same instant to move in both
 * directions. The expected strings rest on the start instant being midnight of 2026-01-01 in the
 * zone in force at first.
 */
#include "Shared/Diagnostics/LogDateFormat.h"
#include "Shared/Diagnostics/LogFileNames.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const WallInstant kStart = VirtualTime::defaultWallStart();

class LogFileNamesTest : public test::DiagnosticsFixture {};

TEST_F(LogFileNamesTest, DatesAreWrittenInTheLocalTimeZone) {
    // The 999us must be cut off, not rounded: .123999 prints as .123, and the file name stamp
    // drops the fraction altogether.
    const auto instant = kStart + 13h + 5min + 9s + 123ms + 999us;
    EXPECT_EQ(formatLogTimestamp(instant), "2026-01-01 13:05:09.123");
    EXPECT_EQ(formatFileNameStamp(instant), "2026-01-01_13-05-09");
    EXPECT_EQ(logFileName(instant), "vell_2026-01-01_13-05-09.log");
    EXPECT_EQ(logFileName(instant, 12), "vell_2026-01-01_13-05-09_12.log");

    // POSIX counts TZ offsets westward, hence the minus sign for a zone east of UTC. The C library
    // takes up the change at tzset().
    setenv("TZ", "IST-5:30", 1);  // five and a half hours east of UTC
    ::tzset();
    EXPECT_EQ(formatLogTimestamp(instant), "2026-01-01 18:35:09.123");
    EXPECT_EQ(parseFileNameStamp("2026-01-01_18-35-09"), kStart + 13h + 5min + 9s);
}

TEST_F(LogFileNamesTest, NameStampsAreReadBack) {
    const struct {
        const char* name;
        std::optional<WallInstant> stamp;
    } cases[] = {
        {"vell_2026-01-01_13-05-09.log", kStart + 13h + 5min + 9s},
        {"vell_2026-01-01_13-05-09_2.log", kStart + 13h + 5min + 9s},
        {"vell_2024-02-29_00-00-00.log", std::chrono::sys_days(std::chrono::year(2024) / 2 / 29)},
        {"vell_2025-02-29_00-00-00.log", std::nullopt},
        {"vell_2026-01-01_13-05-09_0.log", std::nullopt},
        {"vell_2026-01-01_13-05-09_x.log", std::nullopt},
        {"vell_2026-01-01_13-05-9.log", std::nullopt},
        {"vell_2026-01-01-13-05-09.log", std::nullopt},
        {"vell_2026-01-01_13-05-09.txt", std::nullopt},
        {"other_2026-01-01_13-05-09.log", std::nullopt},
        {"vell_.log", std::nullopt},
    };
    for (const auto& testCase : cases) EXPECT_EQ(timestampInLogFileName(testCase.name), testCase.stamp) << testCase.name;
}

TEST_F(LogFileNamesTest, TakenNamesAreSkipped) {
    fs::create_directories(logFolder());
    EXPECT_EQ(nextLogFilePath(logFolder(), kStart), logFolder() / "vell_2026-01-01_00-00-00.log");
    test::writeFile(logFolder() / "vell_2026-01-01_00-00-00.log", "");
    // A check that follows the link would find nothing there and hand out _2 again.
    fs::create_symlink(root / "missing", logFolder() / "vell_2026-01-01_00-00-00_2.log");  // dangling, still taken
    EXPECT_EQ(nextLogFilePath(logFolder(), kStart), logFolder() / "vell_2026-01-01_00-00-00_3.log");
}

}  // namespace
}  // namespace vell
