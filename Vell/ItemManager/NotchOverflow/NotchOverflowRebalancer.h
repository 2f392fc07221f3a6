#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/MoveDestination.h"
#include "Vell/ItemManager/Common/MoveResult.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Moves/MoveOptions.h"
#include "Vell/ItemManager/Moves/MoveTimestamps.h"
#include "Vell/Items/MenuBarItem.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

class AdvancedSettings;
class MenuBarItemFailureLedger;
class MenuBarItemReader;
class MenuBarItemSpacingManager;
class NotchOverflowEjections;
class Platform;

// Keeps the visible section right of the notch: on the notched main display with the active menu bar, ejects the
// leftmost visible items that would stand under the notch to the right end of the hidden section. Owned by the
// item manager, which runs it from the cache pass and hands it the moves and the other layout work's state. Main
// thread only.
class NotchOverflowRebalancer {
public:
    // What the rebalance takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        const AdvancedSettings& advanced;
        const MenuBarItemSpacingManager& spacing;
        MenuBarItemFailureLedger& failureLedger;
        DiagLog log;
        // The items ejected once, which the saved order and the profile apply read and replace too.
        NotchOverflowEjections& ejections;
        // When the last move's events ended.
        const MoveTimestamps& moveTimestamps;
        // Whether the item manager was started with the application's objects.
        std::function<bool()> isStarted;
        // Whether other layout work holds the bar: a profile apply, an item-order restore, start-up settling, a
        // bulk apply or a temporary show.
        std::function<bool()> isLayoutWorkUnderWay;
        // Whether automatic moves may go ahead now, logging why not under `context`.
        std::function<bool(std::string_view context, bool logAtDebug)> areAutomaticMovesAllowed;
        // Whether a profile layout is active, which takes the work through a re-sort it schedules.
        std::function<bool()> isProfileLayoutActive;
        std::function<void()> scheduleProfileResort;
        // One move of the item beside the destination on the active menu bar's display, without an input pause.
        std::function<Task<void>(MenuBarItem, MoveDestination, MoveOptions)> move;
        // The report of an automatic move that failed; never throws.
        std::function<Task<void>(MenuBarItem, MoveDestination, std::exception_ptr)> reportMoveFailure;
    };

    explicit NotchOverflowRebalancer(Dependencies dependencies);
    NotchOverflowRebalancer(const NotchOverflowRebalancer&) = delete;
    NotchOverflowRebalancer& operator=(const NotchOverflowRebalancer&) = delete;

    // Ejects, one move each, and records the items as ejected. Stays out of the way of the profile apply (while
    // one is active it leaves the work to it, through a re-sort), of item-order restores, start-up settling, bulk
    // applies, temporary shows and the circuit breaker; decides at most once per 3 s, and stands down when every
    // item it would eject was ejected once before. `isStillCurrent` is asked before the first move; after a
    // finished move the batch goes on only while no other move came between. Ends `noMove` when no move began,
    // `moved` when one landed and none failed after the first began, `interrupted` otherwise.
    Task<MoveResult> rebalanceNotchOverflow(std::vector<MenuBarItem> items, ControlItemPair controlItems,
                                            std::function<bool()> isStillCurrent);
    // When the rebalance last decided to act or to defer; none before the first decision.
    std::optional<ContinuousInstant> lastNotchRebalanceTimestamp() const;

private:
    // The notched main screen with the active menu bar and its notch, once every gate let the rebalance through.
    struct NotchRebalanceGround;
    // The visible items to eject, left to right, with the budget's summary.
    struct NotchEjectionCandidates;
    // Shared by the moves of one rebalance and their begin checks and finish records.
    struct NotchEjectionBatch;

    std::optional<NotchRebalanceGround> notchRebalanceGround(std::span<const MenuBarItem> items,
                                                             const ControlItemPair& controlItems);
    bool mayRebalanceNotchOverflow(const ControlItemPair& controlItems);
    bool isNotchRebalanceRateLimited() const;
    NotchEjectionCandidates notchEjectionCandidates(std::span<const MenuBarItem> items,
                                                    const ControlItemPair& controlItems,
                                                    const NotchRebalanceGround& ground) const;
    // One move per candidate, just left of the hidden divider.
    Task<MoveResult> ejectPastNotch(std::vector<std::string> candidates, std::vector<MenuBarItem> items,
                                    MenuBarItem hiddenControlItem, std::function<bool()> isStillCurrent);
    // One candidate's move and what follows from it; true when the batch was superseded and ends.
    Task<bool> ejectItemPastNotch(MenuBarItem item, MenuBarItem hiddenControlItem,
                                  std::shared_ptr<NotchEjectionBatch> batch);
    MoveOptions notchEjectionMoveOptions(std::shared_ptr<NotchEjectionBatch> batch) const;

    Dependencies dependencies_;
    std::optional<ContinuousInstant> lastNotchRebalanceTimestamp_;
};

}  // namespace vell
