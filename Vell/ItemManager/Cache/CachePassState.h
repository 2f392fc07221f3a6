#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/ItemManager/Cache/CacheAttempt.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vell {

// The working state of one cache pass, from the moment it holds the cache gate to its end: what its caller gave
// it, the values taken when it began, and what its stages make of the reading. Owned by the pass; main thread.
struct CachePassState {
    // The item manager's lifetime: a pass that finds it over after waiting touches nothing more.
    Lifetime::Witness manager;
    bool isManagerGone() const { return manager.isOver(); }

    // From the caller.
    std::optional<std::vector<WindowID>> currentItemWindowIDs;
    CacheOptions options;
    std::optional<std::int64_t> waiterToken;
    std::shared_ptr<CacheAttempt> attempt;

    // Taken when the pass begins.
    std::int64_t cyclesAtStart = 0;
    std::optional<ContinuousInstant> baseline;  // the last move's time stamp, to tell whether another follows
    std::vector<WindowID> previousItemWindowIDs;
    std::set<WindowID> previousControlCenterGenericWindowIDs;
    DisplayID displayID = 0;

    // The reading, and what the stages make of it.
    MenuBarItem::EnumerationSnapshot snapshot;  // its items moved out into `items`
    std::vector<MenuBarItem> items;
    std::set<WindowID> cloneWindowIDs;
    std::set<WindowID> droppedControlItemWindowIDs;  // stray copies of the dividers and orphaned own windows
    // The seeds that gave an item its source process in this reading: the enumeration's and the baselines'.
    SourcePIDSeedsByWindow appliedSourcePIDSeeds;
    std::set<WindowID> windowIDsSeenBefore;  // by the kept passes before this one, so not new in this one
    std::set<WindowID> recentWindowIDs;
    std::vector<WindowID> passWindowIDs;
    std::optional<ControlItemPair> controlItems;
    std::optional<ProcessGeneration> currentControlCenterGeneration;

    // The waiter's token, taken by whoever is to resume the waiter: the pass as it ends, or the follow-up pass it
    // hands it to.
    std::optional<std::int64_t> takeWaiterToken() { return std::exchange(waiterToken, std::nullopt); }
};

}  // namespace vell
