#pragma once

#include <exception>
#include <string>

namespace vell {

// What a group move of the layout editor reports when it cannot confirm where the group ended up: a fixed,
// localised description and nothing more.
class GroupMoveStabilizationError final : public std::exception {
public:
    GroupMoveStabilizationError();

    const char* what() const noexcept override { return description_.c_str(); }
    const std::string& errorDescription() const { return description_; }

private:
    std::string description_;
};

}  // namespace vell
