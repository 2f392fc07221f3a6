/*
 * Looks up identifiers of the active display and Space, asking the window server on each call and
 * keeping nothing between calls.
 */
#include "Vell/Profiles/ActiveDesktop.h"

#include "Shared/WindowServer/Bridging.h"
#include "Vell/Foundation/SpaceInfo.h"

namespace vell {

std::optional<std::string> activeMenuBarDisplayUUID(WindowServer& windowServer) {
    const Bridging bridging(windowServer);
    const std::optional<UUID> uuid = bridging.getDisplayUUID(bridging.getActiveMenuBarDisplayID());
    if (!uuid) return std::nullopt;
    return uuid->string();
}

std::optional<std::string> activeSpaceKey(WindowServer& windowServer) {
    const Bridging bridging(windowServer);
    // Only the ID is filled in here; the persistent key comes from the managed Space found through
    // the bridging.
    const SpaceInfo active{.spaceID = windowServer.getActiveSpace()};
    const std::optional<ManagedSpace> managed = active.managedSpace(bridging);
    if (!managed) return std::nullopt;
    return managed->persistentKey;
}

}  // namespace vell
