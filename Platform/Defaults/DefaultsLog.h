#pragma once

#include "Platform/Log/SystemLog.h"

#include <string>

namespace vell {

// The user-defaults store logs under the application's subsystem, in the "Defaults" category.
inline void writeToDefaultsLog(LogLevel level, std::string message) {
    writeToSystemLog({level, "com.dravik.Vell", "Defaults", std::move(message)});
}

}  // namespace vell
