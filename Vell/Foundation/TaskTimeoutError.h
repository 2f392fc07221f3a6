#pragma once

#include <stdexcept>
#include <string>

namespace vell {

// What the time-out race throws when the time limit passes before the operation ends. Callers tell a time-out
// from other failures by its type.
class TaskTimeoutError : public std::runtime_error {
public:
    explicit TaskTimeoutError(const std::string& description = "Task timed out before completion")
        : std::runtime_error(description) {}

    std::string description() const { return what(); }
};

}  // namespace vell
