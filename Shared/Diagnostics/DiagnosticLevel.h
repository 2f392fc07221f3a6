#pragma once

#include "Platform/Log/SystemLog.h"

#include <cstdint>
#include <string_view>

namespace vell {

// The five levels of a diagnostic message, by their 8-bit code.
enum class DiagnosticLevel : std::uint8_t { debug = 0, info = 1, notice = 2, warning = 3, error = 4 };

// The level as the log file writes it; a code outside the five is written as "DEBUG".
std::string_view levelText(DiagnosticLevel level);

// The system-log type of a level. The system log has no warning type: warnings are recorded as errors there
// and differ from errors only in the log file.
LogLevel systemLogLevel(DiagnosticLevel level);

}  // namespace vell
