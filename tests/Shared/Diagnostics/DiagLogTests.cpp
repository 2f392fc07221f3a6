/*
 * Follows messages from DiagLog into its two outputs, the recorded system log and the logger's
 * file. A test starts a logger, logs through a DiagLog built on it, and reads the file with
 * entries(), which first lets the queued writes finish. The clock stands at 2026-01-01 00:00:00
 * until a test moves it, so whole lines can be compared, stamps included. The system log gets
 * messages whether file logging is on or off.
 */
#include "Platform/Bundle/Bundle.h"
#include "Platform/Log/LogText.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using namespace std::chrono_literals;

class DiagLogTest : public test::DiagnosticsFixture {
protected:
    // The entries of the current file: what follows the header.
    std::string entries(const DiagnosticLogger& logger) {
        // The header is cut off by its length, not compared, so the start time in it does not
        // matter. The logger must be switched on, since currentLogFile() is empty otherwise.
        settle();
        return test::readFile(*logger.currentLogFile()).substr(test::expectedHeader("2026-01-01 00:00:00.000").size());
    }
};

TEST_F(DiagLogTest, EachLevelReachesTheSystemLogAndTheFile) {
    const struct {
        void (DiagLog::*call)(std::string) const;
        LogLevel systemLogType;
        const char* fileText;
    } levels[] = {
        {&DiagLog::debug, LogLevel::debug, "DEBUG"},
        {&DiagLog::info, LogLevel::info, "INFO"},
        {&DiagLog::notice, LogLevel::notice, "NOTICE"},
        {&DiagLog::warning, LogLevel::error, "WARNING"},  // the system log has no warning type
        {&DiagLog::error, LogLevel::error, "ERROR"},
    };
    const auto logger = startApplicationLogger();
    const DiagLog log("Bridging", logger);
    for (const auto& level : levels) {
        // Five steps of 1.5 s give the stamps 1.5, 3.0, 4.5, 6.0 and 7.5 s below, so a line
        // stamped with another call's time would show.
        time.advance(1500ms);  // each line carries the time of its call
        (log.*level.call)(std::string("getWindowList: ") + level.fileText);
    }
    EXPECT_EQ(entries(*logger), "2026-01-01 00:00:01.500 [DEBUG] [Bridging] getWindowList: DEBUG\n"
                                "2026-01-01 00:00:03.000 [INFO] [Bridging] getWindowList: INFO\n"
                                "2026-01-01 00:00:04.500 [NOTICE] [Bridging] getWindowList: NOTICE\n"
                                "2026-01-01 00:00:06.000 [WARNING] [Bridging] getWindowList: WARNING\n"
                                "2026-01-01 00:00:07.500 [ERROR] [Bridging] getWindowList: ERROR\n");

    // The logger reports its own start to the same system log under the category
    // "DiagnosticLogger"; only the records of this test's category are compared.
    std::vector<SystemLogRecord> records;
    for (const auto& record : systemLog.records()) {
        if (record.category == "Bridging") records.push_back(record);
    }
    // ASSERT, because the loop below uses the same index for both lists.
    ASSERT_EQ(records.size(), std::size(levels));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].level, levels[i].systemLogType) << levels[i].fileText;
        EXPECT_EQ(records[i].subsystem, "com.dravik.Vell");
        EXPECT_EQ(records[i].message, std::string("getWindowList: ") + levels[i].fileText);
    }
}

// Text from outside reaches the log inside messages: each keeps to one line of bounded length in both outputs.
TEST_F(DiagLogTest, MessagesAreWrittenOnOneLineWithTheirControlCharactersEscaped) {
    // Newline, carriage return and tab get their short escapes, other control characters two hex
    // digits; quotes, backslashes and non-ASCII letters pass unchanged. The explicit length 7
    // keeps the zero byte in "key=a\0b", where a conversion from the bare literal would stop after
    // five characters.
    const struct {
        std::string message;
        std::string written;
    } cases[] = {
        {"", ""},
        {"first\nsecond", "first\\nsecond"},
        {std::string("key=a\0b", 7), "key=a\\x00b"},
        {"\x1b[31mred\r\t\x7f", "\\x1b[31mred\\r\\t\\x7f"},
        {"50% of \"items\" \\ {}", "50% of \"items\" \\ {}"},
        {"Größe: 3 ✓", "Größe: 3 ✓"},
    };
    for (const auto& testCase : cases) {
        // A new logger for each case starts a new file, so entries() holds just this case's line.
        const auto logger = startApplicationLogger();
        DiagLog("Listener", logger).info(testCase.message);
        EXPECT_EQ(entries(*logger), "2026-01-01 00:00:00.000 [INFO] [Listener] " + testCase.written + "\n")
            << testCase.message;
        // The recorder lives as long as the test and still holds the earlier cases' messages,
        // hence back().
        EXPECT_EQ(systemLog.messages("Listener").back(), testCase.written);
        logger->setEnabled(false);
    }
}

TEST_F(DiagLogTest, AMessageOfMegabytesIsCutInBothOutputs) {
    const auto logger = startApplicationLogger();
    const std::string value(4 * 1024 * 1024, 'v');
    DiagLog("AppState", logger).warning("Settings URI set: failed to set key = " + value);
    // The text before the value has 38 bytes, so the count in the cut line is 4 * 1024 * 1024 + 38
    // = 4194342, the size before cutting.
    const std::string line = entries(*logger);
    // The 64 spare bytes cover what the file adds around the message: 24 for the time, 10 for
    // "[WARNING] ", 11 for "[AppState] " and the newline make 46. The system log's message has no
    // such prefix, so its limit is exact.
    EXPECT_LE(line.size(), kMaxLogMessageBytes + 64);
    EXPECT_THAT(line, ::testing::EndsWith("vvv… (4194342 bytes in all)\n"));
    EXPECT_LE(systemLog.messages("AppState").back().size(), kMaxLogMessageBytes);
}

TEST_F(DiagLogTest, CallsWhileFileLoggingIsOffReachOnlyTheSystemLog) {
    const auto logger = makeLogger();
    const DiagLog log("StaleIdentifierLedger", logger);
    log.info("before: switched off");
    // Work queued by the first call runs while logging is still off; otherwise the message might
    // miss or reach the file by timing alone.
    settle();
    logger->setEnabled(true);
    log.info("after: switched on");
    EXPECT_EQ(entries(*logger), "2026-01-01 00:00:00.000 [INFO] [StaleIdentifierLedger] after: switched on\n");
    EXPECT_EQ(systemLog.messages("StaleIdentifierLedger"),
              (std::vector<std::string>{"before: switched off", "after: switched on"}));
}

TEST_F(DiagLogTest, CallsFromOneThreadKeepTheirOrderInTheFile) {
    const auto logger = startApplicationLogger();
    const DiagLog log("Corvin.Connection", logger);
    std::string expected;
    // Time stands still, so the 300 stamps are equal and only the position in the file shows the
    // order.
    for (int i = 0; i < 300; ++i) {
        log.debug("capture: batch " + std::to_string(i));
        expected += "2026-01-01 00:00:00.000 [DEBUG] [Corvin.Connection] capture: batch " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(entries(*logger), expected);
}

TEST_F(DiagLogTest, SubsystemIsTheMainBundlesIdentifierOrTheFallback) {
    EXPECT_TRUE(Bundle::main().isEmpty()) << "the test runner is not inside a bundle";
    DiagLog("Fallback").notice("no bundle identifier");
    const auto records = systemLog.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().subsystem, "com.dravik.Vell");
    EXPECT_EQ(records.back().category, "Fallback");

    // "this->" is needed because the new variable hides the method of the same name within its own
    // initialiser.
    auto environment = this->environment();
    environment.subsystem = "com.dravik.Vell.Pellis";
    // This logger is never switched on, yet the record carries the subsystem of its environment.
    DiagLog("SourcePIDCache", DiagnosticLogger::create(environment)).info("resolved");
    EXPECT_EQ(systemLog.records().back().subsystem, "com.dravik.Vell.Pellis");
}

TEST(DiagnosticLevelTest, RendersEachCode) {
    const struct {
        DiagnosticLevel level;
        const char* text;
        LogLevel systemLogType;
    } cases[] = {
        {DiagnosticLevel::debug, "DEBUG", LogLevel::debug},     {DiagnosticLevel::info, "INFO", LogLevel::info},
        {DiagnosticLevel::notice, "NOTICE", LogLevel::notice},  {DiagnosticLevel::warning, "WARNING", LogLevel::error},
        {DiagnosticLevel::error, "ERROR", LogLevel::error},     {static_cast<DiagnosticLevel>(9), "DEBUG", LogLevel::debug},
    };
    // The last case is a code without a level of its own here: it must render as debug in both
    // outputs rather than fail.
    for (const auto& testCase : cases) {
        EXPECT_EQ(levelText(testCase.level), testCase.text);
        EXPECT_EQ(systemLogLevel(testCase.level), testCase.systemLogType) << testCase.text;
    }
}

}  // namespace
}  // namespace vell
