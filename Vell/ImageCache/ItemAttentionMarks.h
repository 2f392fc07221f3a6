#pragma once

#include "Platform/Concurrency/AsyncValues.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <unordered_set>

namespace vell {

// The marks of the items whose picture blinks, as the menu bar that surfaces them sees them. The image cache,
// which spots them, answers. Main thread only.
class ItemAttentionMarks {
public:
    // Each set of items asking for attention the cache publishes, from now on.
    virtual AsyncValues<std::unordered_set<MenuBarItemTag>> attentionMarkValues() const = 0;
    // Takes the item's mark away: only a new run of changes brings it back.
    virtual void clearAttention(const MenuBarItemTag& tag) = 0;

protected:
    ~ItemAttentionMarks() = default;
};

}  // namespace vell
