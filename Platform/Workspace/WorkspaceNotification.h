#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>

namespace vell {

enum class WorkspaceNotificationKind {
    didLaunchApplication,
    didTerminateApplication,
    didActivateApplication,
    didDeactivateApplication,
    activeSpaceDidChange,
    screensDidSleep,
    screensDidWake,
    // A volume was mounted, unmounted or renamed (NSWorkspaceDidMountNotification and its siblings).
    didMount,
    didUnmount,
    didRenameVolume,
    // An accessibility display option changed, such as reduce transparency
    // (NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification).
    accessibilityDisplayOptionsDidChange,
};

// What the workspace announces; the application notifications name the application's process.
struct WorkspaceNotification {
    WorkspaceNotificationKind kind;
    std::optional<ProcessID> processIdentifier;
    bool operator==(const WorkspaceNotification&) const = default;
};

}  // namespace vell
