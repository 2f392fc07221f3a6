#pragma once

#include "Platform/Log/SystemLogger.h"
#include "Shared/Diagnostics/DiagnosticLevel.h"

#include <memory>
#include <string>

namespace vell {

class DiagnosticLogger;

// The logger of one category: every type or file that logs keeps one ("Bridging", "Listener", …). Each call
// writes the finished message, unredacted, to the system log under the process's subsystem and this category,
// and hands it to the process's diagnostic log file, which keeps it only while file logging is on. Both keep it
// with its control characters escaped and cut to a bounded length (Platform/Log/LogText.h), so that no text from
// outside breaks a line or floods the log. A call never fails and never waits for the disk.
class DiagLog {
public:
    // A logger for the process's shared diagnostic log.
    explicit DiagLog(std::string category);

    // A logger for `logger`'s process (tests).
    DiagLog(std::string category, std::shared_ptr<DiagnosticLogger> logger);

    void debug(std::string message) const { log(DiagnosticLevel::debug, std::move(message)); }
    void info(std::string message) const { log(DiagnosticLevel::info, std::move(message)); }
    void notice(std::string message) const { log(DiagnosticLevel::notice, std::move(message)); }
    void warning(std::string message) const { log(DiagnosticLevel::warning, std::move(message)); }
    void error(std::string message) const { log(DiagnosticLevel::error, std::move(message)); }

    const std::string& category() const { return category_; }
    // The diagnostic log this writes to.
    const std::shared_ptr<DiagnosticLogger>& logger() const { return logger_; }

private:
    void log(DiagnosticLevel level, std::string message) const;

    std::shared_ptr<DiagnosticLogger> logger_;
    SystemLogger osLogger_;
    std::string category_;
};

}  // namespace vell
