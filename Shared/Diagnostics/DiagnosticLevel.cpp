/*
 * Maps a diagnostic level to its text in the log file and to its system-log type.
 */
#include "Shared/Diagnostics/DiagnosticLevel.h"

namespace vell {

std::string_view levelText(DiagnosticLevel level) {
    switch (level) {
        case DiagnosticLevel::info: return "INFO";
        case DiagnosticLevel::notice: return "NOTICE";
        case DiagnosticLevel::warning: return "WARNING";
        case DiagnosticLevel::error: return "ERROR";
        // Debug leaves the switch to share the final return with codes outside the enumeration,
        // such as 9.
        case DiagnosticLevel::debug: break;
    }
    return "DEBUG";
}

LogLevel systemLogLevel(DiagnosticLevel level) {
    switch (level) {
        case DiagnosticLevel::info: return LogLevel::info;
        case DiagnosticLevel::notice: return LogLevel::notice;
        case DiagnosticLevel::warning:
        case DiagnosticLevel::error: return LogLevel::error;
        case DiagnosticLevel::debug: break;
    }
    // An unknown code is recorded as debug here too, so both logs agree on it.
    return LogLevel::debug;
}

}  // namespace vell
