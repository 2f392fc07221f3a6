#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Common/TriggerMoveResult.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <optional>
#include <string>

namespace vell {

class AdvancedSettings;
class MenuBarItemReader;

// The moves the triggers ask for: one item, found in a fresh reading, into a section. Owned by the item manager.
// Main thread only.
class TriggerMover {
public:
    // What the mover takes from its owner, all of which outlive it.
    struct Dependencies {
        MenuBarItemReader& reader;
        // Whether the always-hidden section is on.
        const AdvancedSettings& advanced;
        DiagLog log;
        // Whether the owner has been started.
        std::function<bool()> isStarted;
        // Whether a bulk layout operation runs: a layout reset, the item order's restore, a profile layout apply or
        // a bulk apply.
        std::function<bool()> isBulkLayoutOperationUnderWay;
        std::function<std::optional<WindowID>(MenuBarSectionName)> controlItemWindowID;
        // The owner's move entry.
        std::function<Task<void>(MenuBarItem item, MoveDestination destination, std::optional<DisplayID> displayID,
                                 bool skipInputPause, MoveOptions options)>
            move;
    };

    explicit TriggerMover(Dependencies dependencies);
    TriggerMover(const TriggerMover&) = delete;
    TriggerMover& operator=(const TriggerMover&) = delete;

    // Moves the item with exactly this identifier, found in a fresh reading, into `section` (always-hidden falls
    // back to hidden without its divider or with its section off) through the move entry, with `options`; the
    // person's input pause is skipped when `requiredInputPause` is zero. Stands aside while a bulk layout
    // operation runs. Never throws.
    Task<TriggerMoveResult> moveItemForTrigger(std::string identifier, MenuBarSectionName section, MoveOptions options);

private:
    MenuBarItemReader& reader_;
    const AdvancedSettings& advanced_;
    const DiagLog log_;
    const std::function<bool()> isStarted_;
    const std::function<bool()> isBulkLayoutOperationUnderWay_;
    const std::function<std::optional<WindowID>(MenuBarSectionName)> controlItemWindowID_;
    const std::function<Task<void>(MenuBarItem, MoveDestination, std::optional<DisplayID>, bool, MoveOptions)> move_;
};

}  // namespace vell
