#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vell {

enum class LogLevel { debug, info, notice, warning, error };

// "DEBUG", "INFO", "NOTICE", "WARNING", "ERROR".
std::string_view logLevelName(LogLevel level);

struct SystemLogRecord {
    LogLevel level;
    std::string subsystem;
    std::string category;
    std::string message;
};

// The stand-in for the unified system log. Records go to the systemd journal when this machine has one, with
// the subsystem and category as fields of their own; without a journal they go nowhere. Each message goes as a
// loggable text (LogText.h): escaped and bounded, as every log line of the system is.
void writeToSystemLog(const SystemLogRecord& record);

// Replaces where records go (nullptr restores the default); returns the previous sink. Tests capture records
// this way.
using SystemLogSink = std::function<void(const SystemLogRecord&)>;
SystemLogSink setSystemLogSink(SystemLogSink sink);

}  // namespace vell
