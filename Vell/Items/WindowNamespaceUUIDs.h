#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/UUID.h"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vell {

// The UUID namespaces of windows with neither an application nor an owner name, kept per window identifier for
// the life of the item reader that owns them, so that such a window keeps its identity while it exists. Each
// operation holds the lock for its own read or write only; any thread.
class WindowNamespaceUUIDs {
public:
    std::optional<UUID> lookUp(WindowID windowID) const;
    void store(WindowID windowID, UUID uuid);
    // Keeps exactly the entries of the given windows.
    void prune(const std::unordered_set<WindowID>& windowIDs);

private:
    mutable std::mutex mutex_;
    std::unordered_map<WindowID, UUID> uuids_;
};

}  // namespace vell
