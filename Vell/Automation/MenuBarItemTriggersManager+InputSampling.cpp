/*
 * Collects the inputs that the manager samples itself: script outcomes and image hashes of items,
 * and it tells the host which items to watch for attention. Script and image refreshes follow one
 * pattern. They forget values no enabled trigger watches, run at most one task at a time, and note
 * a request that arrives meanwhile for one more run. A run that ends without such a request
 * evaluates the triggers if its samples changed.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Graphics/Png.h"
#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Foundation/ImageHashing.h"

#include <stdexcept>

namespace vell {

namespace {

// Handed to the runner for each script, not for a whole run.
constexpr double kScriptTimeoutSeconds = 10;

// The payloads of one kind among the conditions of the enabled triggers, whatever the feature flags say.
template <class Payload, class Visit>
void forEachEnabledCondition(const std::vector<MenuBarItemTrigger>& triggers, Visit&& visit) {
    for (const MenuBarItemTrigger& trigger : triggers) {
        if (!trigger.isEnabled) continue;
        for (const TriggerCondition& condition : trigger.allConditions()) {
            if (const auto* payload = std::get_if<Payload>(&condition.payload)) visit(*payload);
        }
    }
}

// Items without an identifier are left out, and an item watched by several triggers appears once.
template <class Payload>
std::set<std::string> watchedItemIdentifiers(const std::vector<MenuBarItemTrigger>& triggers) {
    std::set<std::string> watched;
    forEachEnabledCondition<Payload>(triggers, [&](const Payload& payload) {
        if (!payload.itemIdentifier.empty()) watched.insert(payload.itemIdentifier);
    });
    return watched;
}

// Returns whether anything was removed, since a lost value can change a condition as much as a new
// one.
template <class Value>
bool keepOnlyWatched(std::map<std::string, Value>& values, const std::set<std::string>& watched) {
    return std::erase_if(values, [&](const auto& entry) { return !watched.contains(entry.first); }) > 0;
}

// Whether a refresh of one input may start: its feature on and no run of it under way; a request during a run is
// noted for one more run after it.
bool refreshMayStart(const TriggerFeatureFlagsManager& flags, TriggerFeature feature, bool running, bool& needsRefresh) {
    // With the feature off, stored values and the noted request stay as they are.
    if (!flags.isEnabled(feature)) return false;
    // This also clears an old note when no run is under way. Several requests during one run add
    // up to a single further run.
    needsRefresh = running;
    return !running;
}

}  // namespace

// Each path runs once, with all outputs expected of it: two triggers that expect "x" and "y" from
// the same path share one run with {x, y}. Paths are trimmed first, so surrounding white space
// does not make a second entry.
void MenuBarItemTriggersManager::refreshScriptOutcomes() {
    requireMainActor();
    if (!refreshMayStart(featureFlags_, TriggerFeature::scriptResult, isRunningScripts_, scriptsNeedRefresh_)) return;
    std::map<std::string, std::set<std::string>> watched;
    forEachEnabledCondition<conditions::ScriptResult>(triggers_.get(), [&](const conditions::ScriptResult& script) {
        std::string path = trimmingWhiteSpace(script.path);
        if (!path.empty()) watched[std::move(path)].insert(script.expectedOutput);
    });
    std::set<std::string> paths;
    for (const auto& [path, expected] : watched) paths.insert(path);
    const bool removed = keepOnlyWatched(scriptOutcomes_, paths);
    if (watched.empty()) {
        // No run follows that could report the removal, so it is evaluated here; otherwise it
        // travels with the run as removedOutcomes.
        if (removed) evaluate(currentSystemState(), true);
        return;
    }
    // Set before the task starts, so that a request arriving before its first step is already
    // noted instead of starting a second run.
    isRunningScripts_ = true;
    startTask(mainExecutor(), runScripts(self_, std::move(watched), removed)).detach();
}

// Runs the scripts one after another and asks after each whether the manager still exists, since
// it may go during the wait.
Task<void> MenuBarItemTriggersManager::runScripts(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                                  std::map<std::string, std::set<std::string>> watched,
                                                  bool removedOutcomes) {
    // Held here so that a run outlives a manager that goes while a script runs.
    ScriptRunner runner;
    if (const auto self = manager.lock()) runner = (*self)->scriptRunner_;
    bool changed = false;
    for (auto& [path, expected] : watched) {
        std::optional<ScriptOutcome> outcome;
        if (runner) outcome = co_await runner(path, std::move(expected), kScriptTimeoutSeconds);
        const auto self = manager.lock();
        if (!self) co_return;
        // No runner or no result is recorded as exit code -1, which replaces an earlier outcome
        // instead of leaving it to look current.
        ScriptOutcome recorded = outcome.value_or(ScriptOutcome{.exitCode = -1});
        auto& outcomes = (*self)->scriptOutcomes_;
        if (const auto stored = outcomes.find(path); stored != outcomes.end() && stored->second == recorded) continue;
        outcomes.insert_or_assign(path, std::move(recorded));
        changed = true;
    }
    const auto self = manager.lock();
    if (!self) co_return;
    MenuBarItemTriggersManager& triggers = **self;
    // Must be cleared before refreshScriptOutcomes is called, which would otherwise only note the
    // request and start nothing.
    triggers.isRunningScripts_ = false;
    if (triggers.scriptsNeedRefresh_) {
        triggers.scriptsNeedRefresh_ = false;
        triggers.refreshScriptOutcomes();
    } else if (changed || removedOutcomes) {
        triggers.evaluate(triggers.currentSystemState(), false);
    }
}

void MenuBarItemTriggersManager::refreshImageHashes() {
    requireMainActor();
    if (!refreshMayStart(featureFlags_, TriggerFeature::imageComparison, isRefreshingImages_, imagesNeedRefresh_)) return;
    const std::set<std::string> watched = watchedItemIdentifiers<conditions::ImageChanged>(triggers_.get());
    const bool removedPerceptual = keepOnlyWatched(imageHashes_, watched);
    // The call stands left of the ||, so the exact hashes are pruned even when perceptual ones
    // were already removed.
    const bool removed = keepOnlyWatched(exactImageHashes_, watched) || removedPerceptual;
    if (watched.empty()) {
        if (removed) evaluate(currentSystemState(), true);
        return;
    }
    // Without the application no refresh starts, so none can stay busy and hold back the ones after set-up.
    if (moveHost_.expired()) return;
    isRefreshingImages_ = true;
    startTask(mainExecutor(), runImageRefresh(self_, moveHost_, watched, removed)).detach();
}

// Captures all watched items in one call. The host is held for the length of the capture, while
// the manager is held weakly and looked up again afterwards.
Task<void> MenuBarItemTriggersManager::runImageRefresh(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                                       std::weak_ptr<TriggerMoveHost> host,
                                                       std::set<std::string> watched, bool removedHashes) {
    std::unordered_map<std::string, ImageRef> images;
    if (const auto application = host.lock()) {
        std::unordered_set<std::string> wanted(watched.begin(), watched.end());
        images = co_await application->captureImagesByIdentifier(std::move(wanted));
    } else {
        // Gone since the refresh started: nothing is known of the items, and the next refresh may start.
        if (const auto self = manager.lock()) (*self)->isRefreshingImages_ = false;
        co_return;
    }
    const auto self = manager.lock();
    if (!self) co_return;
    MenuBarItemTriggersManager& triggers = **self;
    bool changed = false;
    for (const std::string& identifier : watched) {
        const auto image = images.find(identifier);
        // The recording comes first in the ||, so every item is recorded even after one has
        // changed. An item without an image is passed on as null, which removes its hashes.
        changed = triggers.recordImageHashes(identifier, image == images.end() ? nullptr : image->second) || changed;
    }
    // As with scripts, the flag must be down before the next refresh is requested.
    triggers.isRefreshingImages_ = false;
    if (triggers.imagesNeedRefresh_) {
        triggers.imagesNeedRefresh_ = false;
        triggers.refreshImageHashes();
    } else if (changed || removedHashes) {
        triggers.evaluate(triggers.currentSystemState(), false);
    }
}

// Keeps both hashes of an item or neither: if the image is missing or one hash cannot be made,
// both entries go. Returns whether anything stored changed.
bool MenuBarItemTriggersManager::recordImageHashes(const std::string& identifier, const ImageRef& image) {
    const std::optional<std::uint64_t> perceptual = image ? averageImageHash(*image) : std::nullopt;
    const std::optional<std::uint64_t> exact = image ? exactImageHash(*image) : std::nullopt;
    if (!perceptual || !exact) {
        // Erased in a statement of its own, so that the short-circuit of || cannot skip either
        // map.
        const bool held = imageHashes_.erase(identifier) > 0;
        return exactImageHashes_.erase(identifier) > 0 || held;
    }
    const auto storedPerceptual = imageHashes_.find(identifier);
    const auto storedExact = exactImageHashes_.find(identifier);
    if (storedPerceptual != imageHashes_.end() && storedPerceptual->second == *perceptual &&
        storedExact != exactImageHashes_.end() && storedExact->second == *exact) {
        return false;
    }
    imageHashes_[identifier] = *perceptual;
    exactImageHashes_[identifier] = *exact;
    return true;
}

// With the feature off the wanted set is empty, which withdraws an earlier request. The host is
// called only when the set differs from the one it already has.
void MenuBarItemTriggersManager::refreshAttentionSeekingItems() {
    requireMainActor();
    const auto host = moveHost_.lock();
    if (!host) return;
    std::unordered_set<std::string> wanted;
    if (featureFlags_.isEnabled(TriggerFeature::attentionSeeking)) {
        for (const std::string& identifier : watchedItemIdentifiers<conditions::ItemSeekingAttention>(triggers_.get())) {
            wanted.insert(identifier);
        }
    }
    if (host->attentionDetectionItemIdentifiers() != wanted) host->setAttentionDetectionItemIdentifiers(std::move(wanted));
}

// Gives nothing when the host, the image or either hash is missing. After the capture it works
// only on its own locals, so it does not depend on the manager during that part.
Task<std::optional<ImageComparisonReference>> MenuBarItemTriggersManager::captureImageReference(
    std::string itemIdentifier) {
    requireMainActor();
    const auto host = moveHost_.lock();
    if (!host) co_return std::nullopt;
    std::unordered_set<std::string> wanted{itemIdentifier};
    const std::unordered_map<std::string, ImageRef> images = co_await host->captureImagesByIdentifier(std::move(wanted));
    const auto image = images.find(itemIdentifier);
    if (image == images.end() || !image->second) co_return std::nullopt;
    const std::optional<std::uint64_t> perceptual = averageImageHash(*image->second);
    const std::optional<std::uint64_t> exact = exactImageHash(*image->second);
    if (!perceptual || !exact) co_return std::nullopt;
    ImageComparisonReference reference{.perceptualHash = *perceptual, .exactHash = *exact};
    // Only a runtime_error is absorbed; any other exception still reaches the caller.
    try {
        reference.imageData = encodePng(*image->second);
    } catch (const std::runtime_error&) {
        // The reference stands on its hashes alone.
    }
    co_return reference;
}

}  // namespace vell
