/*
 * Sorts frames into sections by comparing them with the divider frames taken at construction; the
 * item overload looks up the item's frame first.
 */
#include "Vell/ItemManager/ItemCache/CacheContext.h"

namespace vell {

// The hidden divider's frame is read from controlItems, not from the moved-from pair, which relies
// on the order the members are declared in.
CacheContext::CacheContext(ControlItemPair pair, std::optional<std::uint32_t> displayID, const Bridging& bridging)
    : bridging(bridging),
      controlItems(std::move(pair)),
      cache{{}, displayID},
      hiddenControlItemBounds(controlItems.hidden.currentBounds(bridging)) {
    if (controlItems.alwaysHidden) {
        alwaysHiddenControlItemBounds.push_back(controlItems.alwaysHidden->currentBounds(bridging));
    }
}

MenuBarSectionName CacheContext::section(const MenuBarItem& item) const {
    return section(item.currentBounds(bridging));
}

MenuBarSectionName CacheContext::section(const Rect& frame) const {
    const Rect& hidden = hiddenControlItemBounds;
    const Rect* alwaysHidden = alwaysHiddenControlItemBounds.empty() ? nullptr : &alwaysHiddenControlItemBounds.front();
    if (frame.minX() >= hidden.maxX()) return MenuBarSectionName::visible;
    if (frame.maxX() <= hidden.minX()) {
        // With the hidden divider at 500 to 510 and the always-hidden one at 300 to 310, a frame
        // at 310 to 340 is hidden and one at 270 to 300 always-hidden.
        if (!alwaysHidden || frame.minX() >= alwaysHidden->maxX()) return MenuBarSectionName::hidden;
        if (frame.maxX() <= alwaysHidden->minX()) return MenuBarSectionName::alwaysHidden;
    }
    // The frame overlaps a divider.
    if (frame.midX() >= hidden.midX()) return MenuBarSectionName::visible;
    if (!alwaysHidden || frame.midX() >= alwaysHidden->midX()) return MenuBarSectionName::hidden;
    return MenuBarSectionName::alwaysHidden;
}

}  // namespace vell
