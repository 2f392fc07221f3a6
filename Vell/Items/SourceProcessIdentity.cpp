/*
 * Builds a process identity from a workspace entry, pairing the process identifier with the launch
 * date so that a reused identifier can be told from the earlier run.
 */
#include "Vell/Items/SourceProcessIdentity.h"

#include "Platform/Workspace/Workspace.h"

namespace vell {

SourceProcessIdentity SourceProcessIdentity::of(const RunningApplication& application) {
    SourceProcessIdentity identity{{application.processIdentifier, application.launchDate},
                                   application.bundleIdentifier,
                                   std::nullopt};
    // An empty name is left absent, so a process name set here is never empty.
    if (!application.localizedName.empty()) identity.processName = application.localizedName;
    return identity;
}

// The workspace lists only applications that still run, each with its launch date.
std::optional<SourceProcessIdentity> SourceProcessIdentity::forPID(Workspace& workspace, ProcessID pid) {
    const auto application = workspace.runningApplication(pid);
    if (!application) return std::nullopt;
    return of(*application);
}

}  // namespace vell
