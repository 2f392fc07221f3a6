#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"

#include <functional>
#include <optional>
#include <vector>

namespace vell {

class ControlItemDiscovery;
class InputSuspension;
class MenuBarItemReader;

// The restore before the application quits: every item the system parked at x = -1 moved right of the hidden
// divider, so that none stays out of reach once the application has gone. Owned by the item manager, which hands
// it the moves and the readings. Main thread only.
class BlockedItemRestore {
public:
    // What the restore takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        DiagLog log;
        const ControlItemDiscovery& discovery;
        // The input suspension the item manager was started with; none before the start.
        std::function<InputSuspension*()> inputSuspension;
        // A fresh reading of the active Space's items on every display.
        std::function<Task<std::vector<MenuBarItem>>()> readActiveSpaceItems;
        // One move of the item beside the destination on the active menu bar's display, without an input pause.
        std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move;
    };

    explicit BlockedItemRestore(Dependencies dependencies);
    BlockedItemRestore(const BlockedItemRestore&) = delete;
    BlockedItemRestore& operator=(const BlockedItemRestore&) = delete;

    // Moves every blocked item right of the hidden divider, one at a time, and answers how many were not
    // restored. Given an allowance, it starts no move once that is spent and cuts each move's budget to what is
    // left; it returns once the last move has released its press. Never throws.
    Task<int> restoreBlockedItems(std::optional<Duration> allowance);

private:
    // One move of the restore, within `timeLeft` when the quit allows only so much; whether it landed. Logs
    // either way; never throws.
    Task<bool> restoreBlockedItem(MenuBarItem item, MenuBarItem hiddenDivider, std::optional<Duration> timeLeft);

    Dependencies dependencies_;
};

}  // namespace vell
