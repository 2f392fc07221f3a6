/*
 * Picks the status-item hosts out of one reading of the running applications.
 */
#include "Vell/Items/ItemHostApplications.h"

#include "Platform/Workspace/Workspace.h"

namespace vell {

std::vector<RunningApplication> runningItemHostApplications(Workspace& workspace) {
    const std::vector<RunningApplication> running = workspace.runningApplications();
    std::vector<RunningApplication> hosts;
    // The identifiers drive the outer loop, so the result follows their order, not the
    // workspace's; an application without an identifier matches none.
    for (const std::string_view bundleIdentifier : kItemHostBundleIdentifiers) {
        for (const RunningApplication& application : running) {
            if (application.bundleIdentifier == bundleIdentifier) hosts.push_back(application);
        }
    }
    return hosts;
}

}  // namespace vell
