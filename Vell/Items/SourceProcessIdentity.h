#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Vell/Items/ProcessGeneration.h"

#include <optional>
#include <string>

namespace vell {

class Workspace;

// What is known of one running process: which run of it, and the names it goes by.
struct SourceProcessIdentity {
    ProcessGeneration generation;
    std::optional<std::string> bundleIdentifier;
    // The application's localized name; an empty name counts as none.
    std::optional<std::string> processName;

    bool operator==(const SourceProcessIdentity&) const = default;

    // The identity of a running application.
    static SourceProcessIdentity of(const RunningApplication& application);
    // The identity of the running application with that process identifier; none when no such application
    // runs.
    static std::optional<SourceProcessIdentity> forPID(Workspace& workspace, ProcessID pid);
};

}  // namespace vell
