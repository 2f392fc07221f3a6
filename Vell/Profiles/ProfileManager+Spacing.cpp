/*
 * Applies the item spacing a profile asks for on the active display and tells the caller whether
 * to go on. It opens a settling window in the item manager, awaits the spacing manager, then
 * closes or renews the window by the outcome. False is returned only for a cancellation, which
 * leaves the window open; endCutShortProfileSpacing ends it.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kSpacingSettlingWindow = 60s;
constexpr char kPreflightReason[] = "spacingRelaunch:preflight";
constexpr char kNoOpReason[] = "spacingRelaunch:noOp";

// A damaged profile may hold any number; a display configuration holds -16...16.
int profileSpacingOffset(double configured) {
    // 40 becomes 16, -2.5 rounds away from zero to -3, and NaN or an infinity becomes 0. The
    // finite test comes first because clamp lets NaN through, and converting that to int is
    // undefined.
    const double bounded = std::isfinite(configured) ? std::clamp(configured, -16.0, 16.0) : 0.0;
    return static_cast<int>(std::round(bounded));
}

// Leaves no settling of the step's own behind when the spacing stays as it is.
void settleWithoutSpacingChange(MenuBarItemManager& items) {
    items.startSettling(kPreflightReason, {}, kSpacingSettlingWindow);
    items.cancelStartupSettling(kNoOpReason);
}

}  // namespace

Task<bool> ProfileManager::applyProfileSpacing(ApplyTargets targets, std::string profileName) {
    // The body uses its arguments and this log of its own, not the manager's members, since the
    // manager may be gone when the await returns.
    const DiagLog log("ProfileManager");
    DisplaySettingsManager& displays = targets.settings.displaySettings();
    MenuBarItemManager& items = targets.items;
    MenuBarItemSpacingManager& spacing = targets.spacing;

    const std::optional<std::string> displayUUID = displays.activeDisplayUUID();
    if (!displayUUID) {
        log.info("Active menu bar display unknown; deferring spacing for profile " + profileName);
        settleWithoutSpacingChange(items);
        co_return true;
    }
    const int offset = profileSpacingOffset(displays.configuration(*displayUUID).itemSpacingOffset);
    if (!displays.confirmSpacingRelaunchIfNeeded(offset)) {
        // Writes the spacing in force back over the profile's value, so the display settings do
        // not show an offset that was turned down.
        displays.setItemSpacingOffsetForActiveDisplay(spacing.offset);
        log.info("User declined the spacing relaunch confirmation for profile " + profileName +
                 "; keeping current spacing");
        settleWithoutSpacingChange(items);
        co_return true;
    }

    spacing.offset = offset;
    // Opened before applyOffset starts, so the window is already there for whatever happens to the
    // items during the await.
    items.startSettling(kPreflightReason, {}, kSpacingSettlingWindow);
    SpacingApplyResult result;
    bool cancelled = false;
    std::optional<std::string> failure;
    try {
        auto applying = spacing.applyOffset();
        result = co_await std::move(applying);
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // Whether the targets are still there is for the apply to know: a cancellation may come from the manager's
    // going.
    if (cancelled || isTaskCancelled()) co_return false;
    // A failed spacing change is logged and still returns true, so it does not end the apply of
    // the profile.
    if (failure) {
        log.error("spacingRelaunch: applyOffset failed: " + *failure);
        items.cancelStartupSettling(kNoOpReason);
    } else if (result.didRelaunch) {
        // A relaunch starts settling anew, with the recovered items and a full 60 seconds counted
        // from here.
        items.startSettling("spacingRelaunch", result.recovered, kSpacingSettlingWindow);
    } else {
        items.cancelStartupSettling(kNoOpReason);
    }
    co_return true;
}

void ProfileManager::endCutShortProfileSpacing(const ApplyTargets& targets, const LayoutBatchLease& lease) {
    targets.items.cancelStartupSettling("spacingRelaunch:cancelled");
    targets.items.releaseLayoutBatchLease(lease);
}

}  // namespace vell
