#include "Vell/Search/DisplayNameCache.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

DisplayNameCache& DisplayNameCache::shared() {
    static DisplayNameCache cache;
    return cache;
}

std::string DisplayNameCache::cachedDisplayName(const MenuBarItem& item, Workspace& workspace) {
    requireMainActor();
    if (const auto found = names_.find(item.tag); found != names_.end()) return found->second;
    return names_.emplace(item.tag, item.displayName(workspace)).first->second;
}

}  // namespace vell
