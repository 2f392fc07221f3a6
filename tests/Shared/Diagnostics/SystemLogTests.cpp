/*
 * Tests the two ends of the system log: how a record becomes journal fields, and how a sink can
 * take the place of the default output. The recorder installs itself as the sink while it lives
 * and puts the default back when it is destroyed.
 */
#include "Platform/Log/Journal.h"
#include "Platform/Log/SystemLogger.h"
#include "tests/Support/SystemLogRecorder.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

TEST(SystemLogTest, JournalRecordsCarrySubsystemAndCategory) {
    const struct {
        LogLevel level;
        const char* priority;
    } cases[] = {
        {LogLevel::debug, "PRIORITY=7"},   {LogLevel::info, "PRIORITY=6"}, {LogLevel::notice, "PRIORITY=5"},
        {LogLevel::warning, "PRIORITY=4"}, {LogLevel::error, "PRIORITY=3"},
    };
    for (const auto& testCase : cases) {
        // The line break stays raw inside the MESSAGE field, so this step does no escaping.
        // Priorities follow the syslog scale, where a smaller number is more severe.
        EXPECT_THAT(journalFields({testCase.level, "com.dravik.Vell", "Bridging", "line one\nline two"}),
                    ElementsAre("MESSAGE=line one\nline two", testCase.priority, "SUBSYSTEM=com.dravik.Vell",
                                "CATEGORY=Bridging"));
    }
}

TEST(SystemLogTest, ASinkReceivesRecordsUntilRemoved) {
    {
        // The inner scope matters: leaving it destroys the recorder, and the lines after it depend
        // on that.
        test::SystemLogRecorder recorder;
        SystemLogger("com.dravik.Vell.Corvin", "CaptureListener").log(LogLevel::notice, "captured");
        ASSERT_EQ(recorder.records().size(), 1u);
        const auto record = recorder.records().front();
        EXPECT_EQ(record.level, LogLevel::notice);
        EXPECT_EQ(record.subsystem, "com.dravik.Vell.Corvin");
        EXPECT_EQ(record.category, "CaptureListener");
        EXPECT_EQ(record.message, "captured");
    }
    // The default again: the journal where there is one, nowhere otherwise. Either way the call returns.
    writeToSystemLog({LogLevel::error, "com.dravik.Vell", "SystemLogTest", "to the default"});
    EXPECT_FALSE(setSystemLogSink(nullptr)) << "the recorder put the default back";
}

}  // namespace
}  // namespace vell
