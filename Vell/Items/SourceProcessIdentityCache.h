#pragma once

#include "Vell/Items/SourceProcessIdentity.h"

#include <functional>
#include <optional>
#include <unordered_map>

namespace vell {

// Makes the identity of a process from its identifier; none when the process is not running.
using SourceProcessIdentityProvider = std::function<std::optional<SourceProcessIdentity>(ProcessID)>;

// The identities of the applications running in the workspace, each read afresh at every call.
SourceProcessIdentityProvider runningIdentities(Workspace& workspace);

// Looks each process identifier up once through its provider and keeps the answer, an absent one too, for as
// long as it lives: one pass over the items sees each process as it was at its first look.
class SourceProcessIdentityCache {
public:
    explicit SourceProcessIdentityCache(SourceProcessIdentityProvider provider);

    // Valid for the life of the cache.
    const std::optional<SourceProcessIdentity>& identity(ProcessID pid);

private:
    SourceProcessIdentityProvider provider_;
    std::unordered_map<ProcessID, std::optional<SourceProcessIdentity>> identities_;
};

}  // namespace vell
