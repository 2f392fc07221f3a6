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

// The stand-in for the unified system log. Records go to standard error until a sink is installed.
void writeToSystemLog(const SystemLogRecord& record);

// Replaces where records go (nullptr restores the default); returns the previous sink.
using SystemLogSink = std::function<void(const SystemLogRecord&)>;
SystemLogSink setSystemLogSink(SystemLogSink sink);

}  // namespace vell
