/*
 * Tells one run of a process from another by identifier and launch date, and finds the latest
 * Control Center run.
 */
#include "Vell/Items/ProcessGeneration.h"

#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <tuple>

namespace vell {

std::size_t ProcessGeneration::hash() const {
    // Mixes in both fields that equality compares, so equal generations hash alike.
    std::size_t seed = 0;
    hashCombine(seed, pid);
    hashCombine(seed, launchDate.time_since_epoch().count());
    return seed;
}

// The workspace lists only applications that still run, each with its launch date.
std::optional<ProcessGeneration> ProcessGeneration::currentControlCenter(Workspace& workspace) {
    std::optional<ProcessGeneration> latest;
    for (const RunningApplication& application : workspace.runningApplications()) {
        if (application.bundleIdentifier != SystemNamespaceNames::controlCenter) continue;
        const ProcessGeneration candidate{application.processIdentifier, application.launchDate};
        // The date is compared before the identifier: launched at 20 with pid 300 beats launched
        // at 10 with pid 900, whatever the list order.
        if (!latest || std::tie(candidate.launchDate, candidate.pid) > std::tie(latest->launchDate, latest->pid)) {
            latest = candidate;
        }
    }
    return latest;
}

}  // namespace vell
