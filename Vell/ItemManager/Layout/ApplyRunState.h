#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/ApplySource.h"
#include "Vell/ItemManager/BatchMovePreflightState.h"
#include "Vell/ItemManager/ProfileLayoutSpec.h"
#include "Vell/Items/MenuBarItem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vell {

// What one run of a profile layout apply shares across its stages: its arguments with the layout in canonical
// form, the token it armed the profile state under, the control items' windows, the items it found and whether a
// menu of one was open; and, once a batch of moves begins, what the batch keeps between its moves. Owned by the
// run, alive until it returns.
struct ApplyRunState {
    ProfileLayoutSpec layout;
    ApplySource source = ApplySource::profile;
    bool isAutomatic = false;
    bool skipsStartupSettlingWait = false;
    bool enforcesConcealedSectionOrder = false;
    std::function<bool()> isStillCurrent;
    std::int64_t runToken = 0;
    std::optional<WindowID> hiddenControlItemWindowID;
    std::optional<WindowID> alwaysHiddenControlItemWindowID;
    std::vector<MenuBarItem> items;
    bool isAnyMenuOpen = false;

    // The batch of moves.
    BatchMovePreflightState preflight;
    // Set when physical input stopped an automatic batch between two moves.
    bool inputResumed = false;
    // How long input must have rested before an automatic move.
    Duration inputPauseThreshold = std::chrono::milliseconds(50);
    std::int64_t unenactedMoves = 0;
    ContinuousInstant batchStart{};
    // Where the pointer was when the batch began; none when that could not be read.
    std::optional<Point> savedPointerLocation;
    bool pointerRestored = false;

    // Without a check, a run is always current.
    bool isCurrent() const { return !isStillCurrent || isStillCurrent(); }
};

}  // namespace vell
