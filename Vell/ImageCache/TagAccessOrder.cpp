/*
 * Keeps a list of tags in order of use beside a map from each tag to its list node, and changes
 * both together so that neither holds a tag the other lacks.
 */
#include "Vell/ImageCache/TagAccessOrder.h"

namespace vell {

TagAccessOrder::TagAccessOrder(const std::vector<MenuBarItemTag>& tags) {
    for (const MenuBarItemTag& tag : tags) markUsed(tag);
}

void TagAccessOrder::markUsed(const MenuBarItemTag& tag) {
    if (const auto found = positions_.find(tag); found != positions_.end()) {
        // Splicing relinks the node without copying it, so the iterator stored in the map stays
        // valid.
        order_.splice(order_.end(), order_, found->second);
        return;
    }
    positions_.emplace(tag, order_.insert(order_.end(), tag));
}

void TagAccessOrder::remove(const MenuBarItemTag& tag) {
    const auto found = positions_.find(tag);
    if (found == positions_.end()) return;
    order_.erase(found->second);
    // Erased by iterator: `tag` may refer to the list element just destroyed.
    positions_.erase(found);
}

void TagAccessOrder::clear() {
    order_.clear();
    positions_.clear();
}

}  // namespace vell
