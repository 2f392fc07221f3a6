/*
 * Looks up process identities through a replaceable function and remembers each answer by process
 * identifier.
 */
#include "Vell/Items/SourceProcessIdentityCache.h"

#include <utility>

namespace vell {

SourceProcessIdentityProvider runningIdentities(Workspace& workspace) {
    // Captures the workspace by reference, so it must outlive the returned function and its
    // copies.
    return [&workspace](ProcessID pid) { return SourceProcessIdentity::forPID(workspace, pid); };
}

SourceProcessIdentityCache::SourceProcessIdentityCache(SourceProcessIdentityProvider provider)
    : provider_(std::move(provider)) {}

const std::optional<SourceProcessIdentity>& SourceProcessIdentityCache::identity(ProcessID pid) {
    const auto found = identities_.find(pid);
    if (found != identities_.end()) return found->second;
    // Entries are never erased, and a rehash keeps element references valid.
    return identities_.emplace(pid, provider_(pid)).first->second;
}

}  // namespace vell
