#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/Workspace/ActivationPolicy.h"

#include <optional>
#include <string>

namespace vell {

// A running application as the workspace describes it.
struct RunningApplication {
    ProcessID processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::string localizedName;
    std::optional<std::string> bundlePath;
    // Where its executable is on disk.
    std::optional<std::string> executablePath;
    WallInstant launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isActive = false;
    bool isFinishedLaunching = true;
    // The application has quit since the list that holds this record was read.
    bool isTerminated = false;

    bool operator==(const RunningApplication&) const = default;
};

// The application's process, or none without an application.
inline std::optional<ProcessID> processOf(const std::optional<RunningApplication>& application) {
    return application ? std::optional(application->processIdentifier) : std::nullopt;
}

}  // namespace vell
