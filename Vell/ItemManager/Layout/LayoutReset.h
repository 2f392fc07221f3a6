#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <optional>
#include <vector>

namespace vell {

class AdvancedSettings;
class Bridging;
class ControlItemDiscovery;
class ControlItemMaintenance;
class InputSuspension;
class ItemImageUpdates;
class LayoutStore;
class MenuBarItemReader;
class NewLeftmostItemRelocator;
class SectionControlItems;
class StaleIdentifierLedger;
class UserDefaults;

// The layout reset: every item that can be hidden into one section, the remembered layout forgotten, the caches
// started afresh. Owned by the item manager, which hands it the moves, the readings and the other concerns' state
// it clears. Main thread only.
class LayoutReset {
public:
    // What the reset works with once the item manager has started.
    struct Started {
        SectionControlItems& sections;
        InputSuspension& input;
        ItemImageUpdates& images;
    };

    // What the reset takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        UserDefaults& defaults;
        AdvancedSettings& advanced;
        DiagLog log;
        LayoutStore& store;
        const ControlItemDiscovery& discovery;
        ControlItemMaintenance& maintenance;
        // The new leftmost items' relocation, suppressed from the wipe until the bar was read again.
        NewLeftmostItemRelocator& newLeftmostItems;
        StaleIdentifierLedger& staleIdentifierLedger;
        const ObservedProperty<ItemCache>& itemCache;
        // None before the item manager has started.
        std::function<std::optional<Started>()> started;
        // A fresh reading of the active Space's items on every display.
        std::function<Task<std::vector<MenuBarItem>>()> readActiveSpaceItems;
        // One move of the item beside the destination on the active menu bar's display, without an input pause.
        std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move;
        // Ends start-up settling at once, whatever it waits for.
        std::function<void()> endStartupSettling;
        // Forget the active profile's layout and the temporarily shown items.
        std::function<void()> forgetProfileLayout;
        std::function<void()> forgetTemporarilyShownItems;
        // Empties the published item cache and what the passes remember of the windows, then waits in the
        // background for the next pass to publish.
        std::function<void()> forgetItemCache;
        std::function<void(Continuation<void>)> startBackgroundCacheWait;
    };

    explicit LayoutReset(Dependencies dependencies);
    LayoutReset(const LayoutReset&) = delete;
    LayoutReset& operator=(const LayoutReset&) = delete;

    // Puts every item that can be hidden into `target`'s section and forgets the remembered layout: once the
    // dividers are confirmed (switching the always-hidden section off and on once when the hidden divider cannot
    // be found), wipes the persisted layout, restores the dividers' order and runs the two passes. Answers how
    // many items of the second pass failed to move; throws `LayoutResetError`, at once while a reset runs.
    Task<int> resetLayout(LayoutResetTarget target);
    // Whether a reset runs, which the image cache, the triggers and the cache pass read.
    bool isUnderWay() const;
    // The two passes and the cache refresh of a reset whose dividers are `controlItems` in the reading `items`:
    // every item to the target, then, on a fresh reading, what is still out of place; then the item cache, the
    // item images and the menu-bar heights start again. Answers the second pass's failures.
    Task<int> resetLayoutWithControlItems(ControlItemPair controlItems, std::vector<MenuBarItem> items,
                                          LayoutResetTarget target);
    // At set-up: turns the always-hidden section back on when a reset that had it off did not end.
    void finishInterruptedAlwaysHiddenSwitch();
    // The counts of saved identifiers found gone, which a reset forgets.
    StaleIdentifierLedger& staleIdentifierLedger() const { return dependencies_.staleIdentifierLedger; }

    // The items a reset moves (movable, can be hidden, not a divider, the own icon or a generic Control Center
    // slot) that are not yet in `target`'s section, judged by their windows' current frames; in input order.
    static std::vector<MenuBarItem> itemsNotInResetTarget(const Bridging& bridging,
                                                          const std::vector<MenuBarItem>& items,
                                                          const ControlItemPair& controlItems,
                                                          LayoutResetTarget target);
    static bool isResetEligible(const MenuBarItem& item);
    // Right of the hidden divider, left of it, or left of the always-hidden one (none without it).
    static std::optional<MoveDestination> layoutResetDestination(const ControlItemPair& controlItems,
                                                                 LayoutResetTarget target);

private:
    // The reset's second try at the dividers: the always-hidden section switched off and on, then the items read
    // again and the pair found with the windows the first try read. The new reading and pair, else none.
    struct ResetReading {
        std::vector<MenuBarItem> items;
        ControlItemPair controlItems;
    };

    Task<int> runLayoutReset(LayoutResetTarget target);
    Task<std::optional<ResetReading>> recoverDividersByTogglingAlwaysHidden(LayoutResetTarget target,
                                                                          std::optional<WindowID> hiddenWindowID,
                                                                          std::optional<WindowID> alwaysHiddenWindowID);
    // Switches the always-hidden section off or on; the switch off is noted in the defaults until it is undone,
    // so a process that ends in between turns the section back on at its next set-up.
    void switchAlwaysHiddenSectionForReset(bool enabled);
    // Empties the remembered layout and writes it so: the visible and hidden dividers' positions, the known and
    // pinned items, pending relocations, the saved order, the stale-identifier counts and the new-items placement.
    void clearPersistedLayout();
    // Moves each eligible item of `items` to the target's destination, one after another; the number that failed
    // (all of them when there is no destination). Never throws.
    Task<int> moveItemsForLayoutReset(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                      LayoutResetTarget target);

    Dependencies dependencies_;
    bool isUnderWay_ = false;
};

}  // namespace vell
