#pragma once

#include "Platform/Log/SystemLog.h"

#include <functional>
#include <string>

namespace vell {

// The user-defaults store logs under the application's subsystem, in the "Defaults" category.
inline void writeToDefaultsLog(LogLevel level, std::string message) {
    writeToSystemLog({level, "com.dravik.Vell", "Defaults", std::move(message)});
}

// Where the store says what went wrong with a domain's file: a file set aside, or one left unread. The system log
// by default; a tool shows it to its user instead.
using DefaultsProblemHandler = std::function<void(const std::string& message)>;

inline void logDefaultsProblem(const std::string& message) { writeToDefaultsLog(LogLevel::error, message); }

}  // namespace vell
