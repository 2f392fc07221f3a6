#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Cache/StoredSourcePIDSeeds.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <map>
#include <span>
#include <vector>

namespace vell {

class LayoutStore;
class MenuBarItemReader;
struct CachePassState;

// What the cache passes remember of the items' identities from one reading to the next: the source process
// confirmed for each window in this session (its baseline), the stored seeds that outlive a launch, and the items
// known to the layout. The passes, one at a time behind the cache gate, hand it their reading between their
// suspensions. Owned by the item manager. Main thread only.
class ItemIdentityMemory {
public:
    // What the memory takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        UserDefaults& defaults;
        // The known items, kept across launches.
        LayoutStore& layout;
        DiagLog log;
    };

    explicit ItemIdentityMemory(Dependencies dependencies);
    ItemIdentityMemory(const ItemIdentityMemory&) = delete;
    ItemIdentityMemory& operator=(const ItemIdentityMemory&) = delete;

    // The reading, with each item that has no source process given the tag and source process of the cached item
    // of its window, when that one has a source process, the same owner and the same window title.
    static std::vector<MenuBarItem> reusingCachedIdentities(std::vector<MenuBarItem> items,
                                                            std::span<const MenuBarItem> cached);
    // Gives each item whose source process is missing, or differs from its window's baseline, the baseline's
    // process while that seed still holds; the seeds that filled a missing one join the pass's applied seeds.
    void restoreSourcePIDBaselines(CachePassState& pass);
    // After a publication: keeps the applied seeds that still hold, records fresh seeds from the pass's items as
    // baselines, and writes the stored seeds when they changed.
    void refreshSourcePIDSeeds(const CachePassState& pass);
    // Forgets the baselines, as the layout reset forgets the cache; the stored seeds stay.
    void forgetBaselines();
    // The baselines by window.
    const std::map<WindowID, SourcePIDSeed>& baselines() const { return baselines_; }
    // The stored seeds as last read or written.
    const StoredSourcePIDSeeds& storedSeeds() const { return storedSeeds_; }

    // Adds the resolved items whose windows the last pass that found its dividers stood for to the known items.
    void markPreviouslyCachedItemsKnown(const CachePassState& pass);

    // Control Center's numbered slots ("Item-" and digits), in order.
    static std::vector<MenuBarItem> controlCenterGenericItems(std::span<const MenuBarItem> items);

private:
    MenuBarItemReader& reader_;
    UserDefaults& defaults_;
    LayoutStore& layout_;
    const DiagLog log_;

    std::map<WindowID, SourcePIDSeed> baselines_;
    StoredSourcePIDSeeds storedSeeds_;
};

}  // namespace vell
