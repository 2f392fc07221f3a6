/*
 * Guards a map from window identifier to UUID with one mutex; a lookup returns a copy, which
 * outlives later changes to the map.
 */
#include "Vell/Items/WindowNamespaceUUIDs.h"

namespace vell {

std::optional<UUID> WindowNamespaceUUIDs::lookUp(WindowID windowID) const {
    std::lock_guard lock(mutex_);
    const auto found = uuids_.find(windowID);
    if (found == uuids_.end()) return std::nullopt;
    return found->second;
}

void WindowNamespaceUUIDs::store(WindowID windowID, UUID uuid) {
    std::lock_guard lock(mutex_);
    // A second store for the same window replaces its earlier UUID.
    uuids_.insert_or_assign(windowID, uuid);
}

void WindowNamespaceUUIDs::prune(const std::unordered_set<WindowID>& windowIDs) {
    std::lock_guard lock(mutex_);
    std::erase_if(uuids_, [&](const auto& entry) { return !windowIDs.contains(entry.first); });
}

}  // namespace vell
