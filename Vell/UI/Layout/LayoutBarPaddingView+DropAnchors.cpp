/*
 * Turns a bar's arranged views into the plain lists the drop code decides on, and picks the
 * neighbour a dropped item is placed against. Slots keep an empty entry for a view without an
 * item, so a view's index in the bar is also its slot's index, which the anchor search depends on;
 * menuBarItems leaves such views out.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include <algorithm>

namespace vell {

std::vector<std::optional<MenuBarItem>> LayoutBarPaddingView::arrangedItemSlots() const {
    std::vector<std::optional<MenuBarItem>> slots;
    for (const LayoutBarArrangedWidget* view : container_->arrangedViews()) slots.push_back(view->kind().item);
    return slots;
}

std::vector<MenuBarItem> LayoutBarPaddingView::menuBarItems(std::span<LayoutBarArrangedWidget* const> views) {
    std::vector<MenuBarItem> items;
    for (const LayoutBarArrangedWidget* view : views) {
        if (std::optional<MenuBarItem> item = view->kind().item) items.push_back(std::move(*item));
    }
    return items;
}

std::vector<MenuBarItem> LayoutBarPaddingView::mergedItems(std::vector<MenuBarItem> first,
                                                           std::span<const MenuBarItem> second) {
    const std::size_t firstCount = first.size();
    for (const MenuBarItem& item : second) {
        // Only the original entries of first are searched, so repeats within second stay: [A, B]
        // with [B, C, C] gives [A, B, C, C]. The iterators are taken anew each time because
        // push_back may move the storage.
        const auto known = std::ranges::any_of(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(firstCount),
                                               [&](const MenuBarItem& other) { return other.tag == item.tag; });
        if (!known) first.push_back(item);
    }
    return first;
}

std::optional<MenuBarItem> LayoutBarPaddingView::nearestAnchorItem(std::span<const std::optional<MenuBarItem>> slots,
                                                                   std::ptrdiff_t dropIndex, bool searchingRight) {
    const auto count = static_cast<std::ptrdiff_t>(slots.size());
    const std::ptrdiff_t step = searchingRight ? 1 : -1;
    // Starts one step away, so the dropped item is never its own anchor. With [A, none, dropped,
    // B] and index 2, searching right gives B, and searching left passes the empty slot and gives
    // A.
    for (std::ptrdiff_t index = dropIndex + step; index >= 0 && index < count; index += step) {
        const std::optional<MenuBarItem>& slot = slots[static_cast<std::size_t>(index)];
        if (!slot) continue;
        // Immovable items never shift, so they make the surest anchors; unresolved generic Control Center slots
        // keep no reliable position.
        if (!slot->tag.isMovable() || !slot->tag.isControlCenterGenericItem() || slot->sourcePID) return slot;
    }
    return std::nullopt;
}

}  // namespace vell
