/*
 * Routes each record to one place: the installed sink, else the journal if present, else nowhere.
 * The message is escaped and bounded before that choice. One mutex guards the sink, which all
 * threads share.
 */
#include "Platform/Log/SystemLog.h"

#include "Platform/Log/Journal.h"
#include "Platform/Log/LogText.h"

#include <mutex>
#include <utility>

namespace vell {

namespace {

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

SystemLogSink& installedSink() {
    static SystemLogSink sink;
    return sink;
}

}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return "DEBUG";
        case LogLevel::info: return "INFO";
        case LogLevel::notice: return "NOTICE";
        case LogLevel::warning: return "WARNING";
        case LogLevel::error: return "ERROR";
    }
    return "INFO";
}

void writeToSystemLog(const SystemLogRecord& given) {
    const SystemLogRecord record{given.level, given.subsystem, given.category, loggableText(given.message)};
    // Copied under the lock but called after its release, so a sink may itself log or install
    // another without deadlock.
    SystemLogSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = installedSink();
    }
    if (sink) {
        sink(record);
    } else if (journalIsPresent()) {
        sendToJournal(record);
    }
}

SystemLogSink setSystemLogSink(SystemLogSink sink) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(installedSink(), std::move(sink));
}

}  // namespace vell
