#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace vell {

class CachePassMemory;
class CachePipeline;
class ControlItemDiscovery;
class MenuBarItemReader;
struct CachePassState;

// The divider lookup of a cache pass and the control items' recovery: the dividers found among the pass's items
// (what the pass then stands for remembered, the always-hidden divider recreated after it stays missing), or the
// miss counted toward one rebuild of the dividers' status items per episode while the last good cache stays.
// Owned by the item manager, which hands it the pass's follow-up and the identities' refresh. Main thread only.
class ControlItemLookup {
public:
    // What the lookup takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        DiagLog log;
        const ControlItemDiscovery& discovery;
        CachePipeline& cache;
        CachePassMemory& memory;
        // Whether the manager has been started, and whether the always-hidden section is switched on.
        std::function<bool()> isStarted;
        std::function<bool()> isAlwaysHiddenSectionEnabled;
        // Whether the pass's task was cancelled; when it was, the message is logged.
        std::function<bool(std::string_view)> isCachePassCancelled;
        // A pass with source processes shortly after the control items were rebuilt.
        std::function<void()> scheduleRecoveryCachePass;
        // The degraded items' identities brought up to date with the pass's items.
        std::function<void(std::span<const MenuBarItem>)> refreshDegradedItemIdentities;
    };

    explicit ControlItemLookup(Dependencies dependencies);
    ControlItemLookup(const ControlItemLookup&) = delete;
    ControlItemLookup& operator=(const ControlItemLookup&) = delete;

    // The dividers among the pass's items and what follows from finding them or not; false when the pass ends.
    bool findControlItems(CachePassState& pass);
    // Replaces the status items of the hidden then the always-hidden divider, their stored positions kept.
    void rebuildControlItems();
    // Replaces the always-hidden divider's status item; whether that divider existed.
    bool recreateAlwaysHiddenControlItem();

private:
    void recordControlItemsFound(const CachePassState& pass);
    bool handleMissingControlItems(CachePassState& pass);
    // Whether a miss counts toward a rebuild: not while the layout editor refreshes, nor within 20 s of Control
    // Center's launch; a miss that does not count is logged here.
    bool countsControlItemMiss(const CachePassState& pass) const;
    void checkAlwaysHiddenDivider(const CachePassState& pass);
    void rebuildControlItem(MenuBarSectionName name);

    MenuBarItemReader& reader_;
    const DiagLog log_;
    const ControlItemDiscovery& discovery_;
    CachePipeline& cache_;
    CachePassMemory& memory_;
    const std::function<bool()> isStarted_;
    const std::function<bool()> isAlwaysHiddenSectionEnabled_;
    const std::function<bool(std::string_view)> isCachePassCancelled_;
    const std::function<void()> scheduleRecoveryCachePass_;
    const std::function<void(std::span<const MenuBarItem>)> refreshDegradedItemIdentities_;
};

}  // namespace vell
