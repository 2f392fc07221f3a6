#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Platform/Workspace/WorkspaceNotification.h"

#include <optional>
#include <vector>

namespace vell {

// The running applications and what happens to them, and the application's own activation policy.
class Workspace {
public:
    virtual ~Workspace() = default;

    // In the order they were launched.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<RunningApplication> runningApplication(ProcessID processIdentifier) = 0;
    // Brings the application to the front; answers whether it is frontmost now.
    virtual bool activate(ProcessID processIdentifier) = 0;
    // The calling application's own policy.
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Published on the main run loop.
    virtual Publisher<WorkspaceNotification> notifications() = 0;
};

}  // namespace vell
