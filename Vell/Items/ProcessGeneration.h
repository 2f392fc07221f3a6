#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstddef>
#include <optional>

namespace vell {

class Workspace;

// One run of a process: the process identifier with its launch date, so that a reused identifier is never
// taken for the process that had it before.
struct ProcessGeneration {
    ProcessID pid = 0;
    WallInstant launchDate;

    bool operator==(const ProcessGeneration&) const = default;
    std::size_t hash() const;

    // The running Control Center with the latest launch date (the higher process identifier between equal
    // dates) among the workspace's applications; none when Control Center is not running.
    static std::optional<ProcessGeneration> currentControlCenter(Workspace& workspace);
};

}  // namespace vell

template <>
struct std::hash<vell::ProcessGeneration> {
    std::size_t operator()(const vell::ProcessGeneration& generation) const noexcept { return generation.hash(); }
};
