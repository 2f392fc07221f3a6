/*
 * Places an item's frame in a menu-bar section by comparing it with the divider bounds that the
 * constructor copies from the control items.
 */
#include "Vell/ItemManager/CacheContext.h"

#include "Vell/ItemManager/ControlItemPair.h"

namespace vell {

CacheContext::CacheContext(const ControlItemPair& controlItems, std::uint32_t displayID)
    : cache{{}, displayID},
      hiddenBounds(controlItems.hidden.bounds),
      alwaysHiddenBounds(controlItems.alwaysHidden ? std::optional(controlItems.alwaysHidden->bounds)
                                                   : std::nullopt) {}

std::optional<MenuBarSectionName> CacheContext::section(const Rect& frame) const {
    // The stretch of the bar each section covers, between the dividers' edges.
    const double visibleStart = hiddenBounds.maxX();
    const double hiddenEnd = hiddenBounds.minX();
    const auto sectionOfSpan = [&](double left, double right) -> std::optional<MenuBarSectionName> {
        if (left >= visibleStart) return MenuBarSectionName::visible;
        if (alwaysHiddenBounds && right <= alwaysHiddenBounds->minX()) return MenuBarSectionName::alwaysHidden;
        // Without an always-hidden divider the hidden section has no left limit.
        const bool clearOfAlwaysHidden = !alwaysHiddenBounds || left >= alwaysHiddenBounds->maxX();
        if (right <= hiddenEnd && clearOfAlwaysHidden) return MenuBarSectionName::hidden;
        return std::nullopt;
    };
    if (const auto whole = sectionOfSpan(frame.minX(), frame.maxX())) return whole;
    // The mid-point serves as both edges. With the hidden divider from 500 to 510, a frame from
    // 505 to 530 fits no section whole, but its mid-point 517.5 lies beyond 510, so it is visible.
    return sectionOfSpan(frame.midX(), frame.midX());
}

}  // namespace vell
