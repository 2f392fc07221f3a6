#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/ApplySource.h"
#include "Vell/ItemManager/Layout/BatchMovePreflightState.h"
#include "Vell/ItemManager/Layout/LayoutSolver+LCS.h"
#include "Vell/ItemManager/Layout/ProfileLayoutSpec.h"
#include "Vell/Items/MenuBarItem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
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
    // The apply running this. The run goes on in its caller's task, which the apply's going does not end: after
    // each wait it leaves by `OwnerGoneError` once the apply has gone.
    Lifetime::Witness apply;
    std::int64_t runToken = 0;
    std::optional<WindowID> hiddenControlItemWindowID;
    std::optional<WindowID> alwaysHiddenControlItemWindowID;
    std::vector<MenuBarItem> items;
    bool isAnyMenuOpen = false;

    // The plan, fixed once made: the dividers' identifiers, the live order, the order to reach with the section of
    // each of its identifiers, and the live identifiers the layout does not name.
    std::string hiddenControlIdentifier;
    std::optional<std::string> alwaysHiddenControlIdentifier;
    std::vector<std::string> liveFlatOrder;
    std::vector<std::string> desiredFlatOrder;
    LayoutSolver::SectionByUID sectionByUID;
    std::vector<std::string> unestablishedUIDs;
    std::set<std::string> desiredVisibleSet;
    std::set<std::string> desiredHiddenSet;
    std::set<std::string> desiredAlwaysHiddenSet;

    // What is on the wrong side of the dividers, as the last classification found it.
    std::set<std::string> crossToHidden;
    std::set<std::string> crossToVisible;
    std::int64_t crossSectionMoves = 0;
    std::int64_t totalSectionMismatch = 0;
    std::int64_t hiddenBoundaryMismatch = 0;
    std::int64_t liveConcealed = 0;
    std::int64_t liveVisible = 0;
    // Every item stands on one side of the hidden divider, so moving the divider fixes the boundary.
    bool moveHiddenDivider = false;

    // The single items the always-hidden divider's move left on its wrong side, and that divider.
    std::vector<std::string> alwaysHiddenTargets;
    std::vector<std::string> hiddenTargets;
    std::optional<MenuBarItem> alwaysHiddenControlItem;

    // The batch of moves.
    BatchMovePreflightState preflight;
    // Set when physical input stopped an automatic batch between two moves.
    bool inputResumed = false;
    // How long input must have rested before an automatic move.
    Duration inputPauseThreshold = std::chrono::milliseconds(50);
    std::int64_t movesMade = 0;
    std::int64_t unenactedMoves = 0;
    std::int64_t consecutiveMoveFailures = 0;
    // A move of the hidden divider was tried, whether or not it landed.
    bool controlMoveAttempted = false;
    ContinuousInstant batchStart{};
    // Where the pointer was when the batch began; none when that could not be read.
    std::optional<Point> savedPointerLocation;
    bool pointerRestored = false;

    // The dividers never take part as items, the always-hidden one not even while its section is switched off.
    bool isDivider(const std::string& identifier) const {
        return identifier == hiddenControlIdentifier || identifier == alwaysHiddenControlIdentifier ||
               identifier == MenuBarItemTag::alwaysHiddenControlItem().tagIdentifier();
    }

    // Without a check, a run is always current.
    bool isCurrent() const { return !isStillCurrent || isStillCurrent(); }
};

}  // namespace vell
