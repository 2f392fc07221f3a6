#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace vell {

// Why the relaunch wave leaves an application running.
enum class SpacingRelaunchSkipReason {
    // Its executable or bundle lies in a folder of the operating system.
    systemOwnedExecutable,
    // It has no bundle location, or no bundle identifier, to launch it by.
    noRelaunchableBundle,
};

constexpr std::string_view rawValue(SpacingRelaunchSkipReason reason) {
    switch (reason) {
        case SpacingRelaunchSkipReason::systemOwnedExecutable: return "systemOwnedExecutable";
        case SpacingRelaunchSkipReason::noRelaunchableBundle: return "noRelaunchableBundle";
    }
    return "";
}

// How one application is restarted so that it reads the new item spacing.
struct SpacingRelaunchStrategy {
    // Restart the launchd job with the label.
    struct LaunchdKickstart {
        std::string label;
        bool operator==(const LaunchdKickstart&) const = default;
    };
    // Ask the application to quit, then open the bundle at the path.
    struct TerminateAndLaunch {
        std::string bundleURL;
        bool operator==(const TerminateAndLaunch&) const = default;
    };
    struct LeaveRunning {
        SpacingRelaunchSkipReason reason;
        bool operator==(const LeaveRunning&) const = default;
    };

    std::variant<LaunchdKickstart, TerminateAndLaunch, LeaveRunning> value;

    bool operator==(const SpacingRelaunchStrategy&) const = default;
};

}  // namespace vell
