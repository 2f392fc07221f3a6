/*
 * Keeps the menu bar spacing matched to the display that holds the active menu bar. The start
 * registers the connected displays and seeds the spacing manager without applying anything. Later
 * a screen change, or another caller with its own reason, leads to applyActiveDisplaySpacing,
 * which may ask the user and then starts runSpacingRelaunch as a task. The last applied display
 * ties these steps together: it decides whether a screen change needs work, and it is rolled back
 * when a relaunch fails.
 */
#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/Foundation/NotificationTask.h"
#include "Vell/ItemManager/Common/ItemSettling.h"
#include "Vell/MenuBar/Spacing/MenuBarItemSpacingManager.h"
#include "Vell/Settings/ActiveProfileReapplication.h"
#include "Vell/Settings/DisplaySettingsManager.h"

#include <chrono>
#include <cmath>

// The ties to the running system: screen changes, the per-display changes of the settings URL scheme, and the
// spacing reaction that hands the active display's offset to the spacing manager.

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr Duration kScreenChangeQuietPeriod = 1s;
constexpr Duration kSettlingMaxDuration = 60s;

// Halves away from zero.
int spacingManagerOffset(double itemSpacingOffset) { return static_cast<int>(std::round(itemSpacingOffset)); }

// The reason "screenParametersChanged" with the suffix ":noOp" gives
// "spacingRelaunch:screenParametersChanged:noOp".
std::string settlingReason(const std::string& reason, std::string_view suffix = {}) {
    return "spacingRelaunch:" + reason + std::string(suffix);
}

}  // namespace

void DisplaySettingsManager::start(const SpacingTargets& targets) {
    // The targets come first because seeding and applying return early without them. Registration
    // precedes the seed, so that the seed reads the configurations registration has filled in.
    targets_.emplace(targets);
    targets.spacing.spacingApplyMode = spacingApplyMode();
    startObservers();
    registerConnectedDisplays();
    seedSpacingManagerOffset();
}

void DisplaySettingsManager::startObservers() {
    // The earlier task is cancelled before its replacement is made, so a repeated call does not
    // leave two tasks handling the same screen change.
    screenParametersTask_.cancel();
    screenParametersTask_ = notificationTask(screens_.parameterChanges(), kScreenChangeQuietPeriod,
                                             [this] { return handleScreenParametersChange(); });
    SubscriptionSet subscriptions;
    subscriptions.add(
        notificationCenter_.notifications(std::string(notificationNames::perDisplaySettingsDidChangeViaURI))
            .sink([this](const Notification& notification) { handleExternalChange(notification); }));
    cancellables_ = std::move(subscriptions);
}

void DisplaySettingsManager::registerConnectedDisplays() {
    // Both maps are changed as copies and assigned at most once each, and only when something
    // differs, since assigning the configurations can run the spacing reaction. A display that
    // already has a configuration keeps it; a new one starts from the template.
    KnownDisplays known = knownDisplays();
    DisplayConfigurations stored = configurations();
    bool knownChanged = false;
    bool storedChanged = false;
    for (const auto& [screen, uuid] : connectedDisplays()) {
        const std::string name = trimmedName(screen.localizedName);
        // A screen without a usable name gets neither a known-display entry nor a configuration in
        // this pass.
        if (name.empty()) continue;
        const KnownDisplay seen{name, screen.auxiliaryTopLeftArea.has_value()};
        if (const auto found = known.find(uuid); found == known.end() || found->second != seen) {
            known[uuid] = seen;
            knownChanged = true;
        }
        if (!stored.contains(uuid)) {
            stored.emplace(uuid, globalConfiguration());
            storedChanged = true;
        }
    }
    if (knownChanged) setKnownDisplays(std::move(known));
    if (storedChanged) setConfigurations(std::move(stored));
}

void DisplaySettingsManager::seedSpacingManagerOffset() {
    if (!targets_) return;
    const auto uuid = activeDisplayUUID();
    // With no active display known, the template supplies the offset.
    const int offset = spacingManagerOffset((uuid ? configuration(*uuid) : globalConfiguration()).itemSpacingOffset);
    MenuBarItemSpacingManager& spacingManager = targets_->spacing;
    spacingManager.offset = offset;
    // The display counts as applied only if the system already has this spacing. Otherwise the
    // record stays as it was, and a later screen change can still apply the offset.
    if (spacingManager.isSpacingApplied(offset)) setLastAppliedActiveDisplayUUID(uuid);
    diagLog_.debug("Seeded spacingManager.offset=" + std::to_string(offset) + " from the active display at setup");
}

Task<void> DisplaySettingsManager::handleScreenParametersChange() {
    diagLog_.info("Screen parameters changed — " + std::to_string(screens_.screens().size()) + " screen(s) connected");
    registerConnectedDisplays();
    const auto uuid = activeDisplayUUID();
    // With A last applied, a change that leaves A active ends here, while one that makes B active
    // goes on to apply B's spacing.
    if (!uuid || uuid == lastAppliedActiveDisplayUUID()) {
        diagLog_.info("Active menu bar display unchanged (" + uuid.value_or("nil") + "); skipping spacing apply");
        co_return;
    }
    applyActiveDisplaySpacing("screenParametersChanged");
}

void DisplaySettingsManager::applyActiveDisplaySpacing(const std::string& reason) {
    if (!targets_) return;
    const auto uuid = activeDisplayUUID();
    if (!uuid) {
        diagLog_.info("Active menu bar display unknown; skipping spacing apply (" + reason + ")");
        return;
    }
    const int offset = spacingManagerOffset(configuration(*uuid).itemSpacingOffset);
    MenuBarItemSpacingManager& spacingManager = targets_->spacing;
    if (confirmSpacingRelaunchIfNeeded(offset)) {
        // The previous display is kept for the rollback. The new one is recorded before the task
        // runs, so a screen change during the relaunch does not start a second one for the same
        // display.
        const auto previous = lastAppliedActiveDisplayUUID();
        setLastAppliedActiveDisplayUUID(uuid);
        spacingManager.offset = offset;
        spacingRelaunches_.add(startTask(RunLoop::main(), runSpacingRelaunch(*targets_, reason, uuid, previous)));
        return;
    }
    // After a declined screen change the display is recorded anyway, so the next change with the
    // same display does not ask again. For other reasons the configuration goes back to the offset
    // the manager still holds: with the manager at 0 and a new setting of -4, declining restores
    // 0.
    if (reason == "screenParametersChanged") {
        setLastAppliedActiveDisplayUUID(uuid);
    } else {
        setItemSpacingOffsetForActiveDisplay(spacingManager.offset);
    }
    diagLog_.info("User declined the spacing relaunch confirmation (" + reason + "); skipping apply");
}

bool DisplaySettingsManager::confirmSpacingRelaunchIfNeeded(int offset) {
    if (!targets_) return true;
    const MenuBarItemSpacingManager& spacingManager = targets_->spacing;
    // True means go ahead. No question is asked when the mode only writes, when the confirmation
    // is switched off, when the spacing is already in effect or while the user's own spacing
    // change is being committed.
    if (spacingManager.spacingApplyMode == SpacingApplyMode::writeOnly || !confirmSpacingRelaunch() ||
        spacingManager.isSpacingApplied(offset) || isCommittingUserSpacingChange) {
        return true;
    }
    return presentSpacingRelaunchConfirmation();
}

bool DisplaySettingsManager::presentSpacingRelaunchConfirmation() {
    workspace_.activateIgnoringOtherApps();
    const StringCatalog& strings = StringCatalog::main();
    Alert alert;
    alert.messageText = strings.localizedString("Apply menu bar spacing change?");
    alert.informativeText = strings.localizedString(
        "Applying this spacing change will relaunch each app with a menu bar item. Relaunching apps may cause "
        "unsaved input, progress, or transient app state to be lost.");
    alert.addButton(strings.localizedString("Apply"));
    alert.addButton(strings.localizedString("Cancel"));
    alert.showsSuppressionButton = true;
    alert.suppressionButtonTitle = strings.localizedString("Don't ask again");
    const bool apply = alert.runModal() == kAlertFirstButtonReturn;
    // The ticked box remembers the answer given. Apply switches later confirmations off; Cancel
    // switches to the write-only mode, which confirmSpacingRelaunchIfNeeded also lets through
    // without asking.
    if (alert.isSuppressionButtonChecked) {
        if (apply) {
            setConfirmSpacingRelaunch(false);
        } else {
            setSpacingApplyMode(SpacingApplyMode::writeOnly);
        }
    }
    return apply;
}

void DisplaySettingsManager::setLastAppliedActiveDisplayUUID(std::optional<std::string> uuid) {
    lastAppliedActiveDisplayUUID_.set(std::move(uuid));
}

// The parameters are taken by value because the coroutine can run after the caller's locals are
// gone.
Task<void> DisplaySettingsManager::runSpacingRelaunch(SpacingTargets targets, std::string reason,
                                                      std::optional<std::string> appliedUUID,
                                                      std::optional<std::string> previousUUID) {
    if (isTaskCancelled()) co_return;
    ItemSettling& settling = targets.settling;
    settling.startSettling(settlingReason(reason, ":preflight"), {}, kSettlingMaxDuration);
    SpacingApplyResult result;
    std::string failure;
    try {
        auto applying = targets.spacing.applyOffset();
        result = co_await std::move(applying);
    } catch (const CancellationError&) {
        // Kept apart from the general handler, so that a cancelled relaunch is neither rolled back
        // nor logged as a failure.
        throw;
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        settling.cancelStartupSettling(settlingReason(reason, ":error"));
        if (isTaskCancelled()) co_return;
        // Rolled back only while this run's display is still the recorded one. If A was replaced
        // by B and the relaunch fails, A returns and the next screen change can try B again; if C
        // has been recorded since, C stays.
        if (lastAppliedActiveDisplayUUID() == appliedUUID) setLastAppliedActiveDisplayUUID(previousUUID);
        diagLog_.error("applyActiveDisplaySpacing(" + reason + ") failed: " + failure);
    } else if (result.didRelaunch) {
        // Settling starts again after a relaunch, now with the recovered items the result names,
        // and then the active profile is reapplied. Without a relaunch the preflight settling is
        // just cancelled.
        settling.startSettling(settlingReason(reason), result.recovered, kSettlingMaxDuration);
        targets.profiles.reapplyActiveProfile(false);
    } else {
        settling.cancelStartupSettling(settlingReason(reason, ":noOp"));
    }
}

}  // namespace vell
