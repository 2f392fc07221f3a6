#pragma once

#include "Platform/Files/OwnedFd.h"

#include <filesystem>
#include <optional>

namespace vell::xpc {

// Takes the lock that the one running instance of a service holds for its whole life; the kernel lets it go when
// the process ends, however it ends. The holder may remove the lock file while it holds the lock (as an instance
// that ends does): the lock taken is always that of the file standing at `lockPath`. Absent when another holder
// has it. Throws XPCError(endpointUnavailable) when the lock file cannot be opened.
std::optional<OwnedFd> acquireInstanceLock(const std::filesystem::path& lockPath);

}  // namespace vell::xpc
