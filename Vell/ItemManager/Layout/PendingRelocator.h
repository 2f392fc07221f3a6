#pragma once

#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/PendingLedger.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell {

class Bridging;
class LayoutStore;

// The pending relocations a cache pass runs: it moves items back to the sections temporary show took them from,
// promotes wait-for-relaunch markers whose item is back under another window or after 24 hours, drops entries
// with nothing left to do or a value it cannot read, and saves the pending state at the end of every run that
// found entries. The entries themselves are the layout store's. Owned by the item manager. Main thread only.
class PendingRelocator {
public:
    // What the relocator takes from its owner, all of which outlive it.
    struct Dependencies {
        LayoutStore& store;
        DiagLog log;
        const Bridging& bridging;
        // The tag identifiers of the items a temporary show holds or is moving in, which the run leaves alone.
        std::function<std::set<std::string>()> temporarilyShownTags;
        // An automatic move of the item manager's, without the pause for the person's input.
        std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move;
        // Tells the person, where that is due, that an automatic move failed.
        std::function<Task<void>(MenuBarItem item, std::optional<MoveDestination> destination,
                                 std::optional<MenuBarSectionName> expectedSection, std::exception_ptr error,
                                 std::string requester)>
            reportAutomaticMoveFailure;
    };

    explicit PendingRelocator(Dependencies dependencies);
    PendingRelocator(const PendingRelocator&) = delete;
    PendingRelocator& operator=(const PendingRelocator&) = delete;

    // One run over the pending entries, one move per entry; false when no move got past its begin check, true
    // when one completed, none when a begun move failed or was superseded. `movePreflight` is the pass's check
    // before each move.
    Task<std::optional<bool>> relocatePendingItems(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                                   std::function<bool()> movePreflight);

private:
    struct Run;
    PendingLedger::BarState pendingBarState(std::vector<MenuBarItem> items, ControlItemPair controlItems) const;
    PendingLedger::PendingMove planPendingMove(const PendingLedger::PendingEntry& entry,
                                               const PendingLedger::BarState& bar) const;
    void promoteWaitForRelaunch(PendingLedger::PendingEntry& entry, MenuBarSectionName section,
                                const std::vector<MenuBarItem>& items);
    // True when the move was superseded: the run stops.
    Task<bool> movePendingItem(std::string key, MenuBarSectionName section, MenuBarItem item,
                               MoveDestination destination, std::function<bool()> movePreflight, Run& run);
    void forgetPendingRelocation(const std::string& key);

    LayoutStore& store_;
    DiagLog log_;
    const Bridging& bridging_;
    std::function<std::set<std::string>()> temporarilyShownTags_;
    std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move_;
    std::function<Task<void>(MenuBarItem, std::optional<MoveDestination>, std::optional<MenuBarSectionName>,
                             std::exception_ptr, std::string)>
        reportAutomaticMoveFailure_;
};

}  // namespace vell
