#pragma once

#include "Platform/Log/SystemLog.h"

#include <string>
#include <utility>

namespace vell {

// A handle of the system log for one subsystem and category, like the platform's logger objects.
class SystemLogger {
public:
    SystemLogger(std::string subsystem, std::string category)
        : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

    void log(LogLevel level, std::string message) const {
        writeToSystemLog({level, subsystem_, category_, std::move(message)});
    }

    const std::string& subsystem() const { return subsystem_; }
    const std::string& category() const { return category_; }

private:
    std::string subsystem_;
    std::string category_;
};

}  // namespace vell
