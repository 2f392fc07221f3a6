#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Geometry/Geometry.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/AutomaticMove.h"
#include "Vell/ItemManager/Common/CacheOptions.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class ControlItem;
class ControlItemDiscovery;
class MenuBarItemReader;
class Platform;
struct ParkedHiddenDividerEvidence;

// The upkeep of the control items in the bar: the hidden divider's status item replaced once per episode of a
// hidden section that stays collapsed or a divider that stays parked off every screen, the dividers kept in
// order and the application's icon kept right of the hidden divider, each through an automatic move with its
// lines and the report of its failure. Owned by the item manager, which hands it the move, the failure report and
// the cache pass with its follow-up. Main thread only.
class ControlItemMaintenance {
public:
    // What the upkeep takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        DiagLog log;
        const ControlItemDiscovery& discovery;
        // Whether the person drags a menu-bar item.
        std::function<bool()> isDraggingMenuBarItem;
        // A cache pass of the menu bar with the options.
        std::function<Task<void>(CacheOptions)> cacheItems;
        // One move of an item on the active menu bar's display, without waiting for the person's input to pause.
        std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move;
        // The report of a failed automatic move, asked for by the feature the last argument names.
        std::function<Task<void>(MenuBarItem, std::optional<MoveDestination>, std::optional<MenuBarSectionName>,
                                 std::exception_ptr, std::string)>
            reportAutomaticMoveFailure;
    };

    explicit ControlItemMaintenance(Dependencies dependencies);
    ControlItemMaintenance(const ControlItemMaintenance&) = delete;
    ControlItemMaintenance& operator=(const ControlItemMaintenance&) = delete;

    // Hidden control item repair (ControlItemMaintenance+HiddenDividerRepair.cpp): replaces the hidden control
    // item's status item at a position chosen from the three stored positions, and starts a full pass 0.1 s
    // later. An episode ends with a good observation; an unstarted manager or a missing hidden section leaves it
    // open.
    //
    // Counts the authoritative passes that found the hidden section collapsed; the third in a row rebuilds.
    // True when this call rebuilt.
    bool repairCollapsedHiddenControlItem(bool isHiddenSectionInOrder, const ControlItemPair& controlItems,
                                          std::int64_t managedItemCount);
    // Counts the authoritative applies that ended with the hidden divider (its bounds in `controlItems`) off every
    // display; the second in a row rebuilds, and its follow-up pass bypasses the saved layout's cooldown.
    bool repairParkedHiddenControlItem(const ParkedHiddenDividerEvidence& evidence, const ControlItemPair& controlItems,
                                       const std::vector<Rect>& displayBounds, std::int64_t managedItemCount);
    void resetParkedHiddenDividerMismatch();

    // Control-item order and own-icon relocation (ControlItemMaintenance+Order.cpp). Each makes at most one
    // automatic move and answers as that move does. A gate that says no keeps the move from beginning.
    //
    // Moves the always-hidden divider left of the hidden one when it stands at or right of the hidden one's
    // right edge; never for a provisional pair, nor while the hidden divider is parked off every display.
    Task<std::optional<bool>> enforceControlItemOrder(ControlItemPair pair, std::function<bool()> gate);
    // Moves the application's icon right of the hidden divider, unless that divider is parked off every display.
    Task<std::optional<bool>> relocateVellIcon(MenuBarItem icon, MenuBarItem hiddenControlItem,
                                               std::function<bool()> gate);
    // Relocates the icon when it lies left of the hidden divider, unless the person is dragging an item.
    Task<void> relocateVellIconIfNeeded(MenuBarItem hiddenControlItem, std::vector<MenuBarItem> items);

    // Automatic moves (ControlItemMaintenance+AutomaticMoves.cpp).
    //
    // One automatic move, with its lines and the report of its failure: false when the bar was not touched, true
    // when the move succeeded, none when a move began and then failed or was superseded.
    Task<std::optional<bool>> moveAutomatically(AutomaticMove request);

private:
    void rebuildHiddenControlItem(ControlItem& controlItem, std::int64_t managedItemCount, const std::string& reason,
                                  CacheOptions followUpOptions);
    Task<void> repairFollowUpPass(CacheOptions options);

    Platform& platform_;
    MenuBarItemReader& reader_;
    const DiagLog log_;
    const ControlItemDiscovery& discovery_;
    const std::function<bool()> isDraggingMenuBarItem_;
    const std::function<Task<void>(CacheOptions)> cacheItems_;
    const std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move_;
    const std::function<Task<void>(MenuBarItem, std::optional<MoveDestination>, std::optional<MenuBarSectionName>,
                                   std::exception_ptr, std::string)>
        reportAutomaticMoveFailure_;

    std::int64_t hiddenSectionCollapseStreak_ = 0;
    bool didRecoverHiddenSectionForCurrentCollapse_ = false;
    std::int64_t parkedHiddenDividerMismatchStreak_ = 0;
    bool didRecoverParkedHiddenDividerForCurrentMismatch_ = false;
    // The follow-up passes of the rebuilds; those left when the upkeep goes are cancelled.
    TaskSet tasks_;
};

}  // namespace vell
