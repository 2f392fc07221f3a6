/*
 * Finds a Space in the window server's list and builds its label from the entry found. Each lookup
 * asks for the list again and keeps nothing, so a label's number follows the present order.
 */
#include "Vell/Foundation/SpaceInfo.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Concurrency/MainActor.h"
#include "Shared/WindowServer/HashCombine.h"

#include <algorithm>

namespace vell {

std::optional<ManagedSpace> SpaceInfo::managedSpace(const Bridging& bridging) const {
    requireMainActor();
    const auto spaces = bridging.cgsCopyManagedDisplaySpaces();
    const auto found = std::find_if(spaces.begin(), spaces.end(),
                                    [this](const ManagedSpace& space) { return space.spaceID == spaceID; });
    if (found == spaces.end()) return std::nullopt;
    // The entry is copied out because the list is local and ends with this call.
    return *found;
}

std::string SpaceInfo::displayName(const Bridging& bridging, const StringCatalog& strings) const {
    requireMainActor();
    const auto space = managedSpace(bridging);
    if (!space) return strings.localizedString("Current Space");
    const char* key = isFullscreen ? "Full Screen Space %lld" : "Desktop %lld";
    return formatLocalized(strings.localizedString(key), space->ordinal);
}

}  // namespace vell

// Mixes in both fields that equality compares, so equal values hash alike.
std::size_t std::hash<vell::SpaceInfo>::operator()(const vell::SpaceInfo& space) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, space.spaceID);
    vell::hashCombine(seed, space.isFullscreen);
    return seed;
}
