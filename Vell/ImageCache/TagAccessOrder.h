#pragma once

#include "Vell/Items/MenuBarItemTag.h"

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

namespace vell {

// Tags from the least recently used to the most recently used, each at most once: moving a tag to the end,
// removing one and looking one up take no scan.
class TagAccessOrder {
public:
    TagAccessOrder() = default;
    explicit TagAccessOrder(const std::vector<MenuBarItemTag>& tags);
    TagAccessOrder(const TagAccessOrder&) = delete;
    TagAccessOrder& operator=(const TagAccessOrder&) = delete;

    // Appends the tag, or moves it to the end when present.
    void markUsed(const MenuBarItemTag& tag);
    void remove(const MenuBarItemTag& tag);
    bool contains(const MenuBarItemTag& tag) const { return positions_.contains(tag); }
    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    void clear();
    // Keeps the tags for which `keep` holds, in their order.
    template <class Predicate>
    void filter(Predicate keep) {
        for (auto tag = order_.begin(); tag != order_.end();) {
            if (keep(*tag)) {
                ++tag;
            } else {
                positions_.erase(*tag);
                tag = order_.erase(tag);
            }
        }
    }

    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }

private:
    std::list<MenuBarItemTag> order_;
    std::unordered_map<MenuBarItemTag, std::list<MenuBarItemTag>::iterator> positions_;
};

}  // namespace vell
