/*
 * Finds the active displays and the one with the active menu bar, matching the latter by UUID.
 * Failed calls give none, an empty list or the main display.
 */
#include "Shared/WindowServer/Bridging.h"

#include <algorithm>

namespace vell {

std::optional<std::uint32_t> Bridging::getActiveDisplayCount() const {
    std::uint32_t count = 0;
    // The empty buffer has no room for IDs, so this call yields just the count.
    if (!succeeded(windowServer_.getActiveDisplayList({}, &count), "CGGetActiveDisplayList")) return std::nullopt;
    return count;
}

std::vector<DisplayID> Bridging::getActiveDisplayList() const {
    const auto count = getActiveDisplayCount();
    if (!count) return {};
    std::vector<DisplayID> displays(*count, 0);
    // A display unplugged since the count leaves its entry unfilled; only the entries the call reports are
    // displays.
    std::uint32_t filled = 0;
    if (!succeeded(windowServer_.getActiveDisplayList(displays, &filled), "CGGetActiveDisplayList")) return {};
    // With 3 counted and 2 filled, the list shrinks to 2; the minimum keeps a larger reported
    // number from adding zero entries.
    displays.resize(std::min<std::size_t>(filled, displays.size()));
    return displays;
}

std::optional<UUID> Bridging::getDisplayUUID(DisplayID display) const {
    const auto text = windowServer_.displayUUID(display);
    auto uuid = text ? UUID::parse(*text) : std::nullopt;
    if (!uuid) log_.error("CGDisplayCreateUUIDFromDisplayID returned nil for display " + std::to_string(display));
    return uuid;
}

DisplayID Bridging::getActiveMenuBarDisplayID() const {
    const auto identifier = windowServer_.copyActiveMenuBarDisplayIdentifier();
    if (const auto active = identifier ? UUID::parse(*identifier) : std::nullopt) {
        for (const DisplayID display : getActiveDisplayList()) {
            // A display without a UUID gives none, which never equals the engaged value, so the
            // search moves on.
            if (getDisplayUUID(display) == active) return display;
        }
    }
    return windowServer_.mainDisplayID();
}

}  // namespace vell
