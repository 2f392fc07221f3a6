/*
 * Keeps two sets of identifiers: those triggers control now, and shields for released ones that
 * have a saved position to be restored to. An update compares the new set with the old, turns
 * releases into shields and starts a delayed recache. Queries treat both sets as under trigger
 * control until the shields are cleared or their items come under control again.
 */
#include "Vell/ItemManager/TriggerControlledItems.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Placements.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace vell {

namespace {

// Long enough for a trigger's release to settle before a pass publishes what it left.
constexpr Duration kTriggerReleaseRecacheDelay = std::chrono::milliseconds(6000);

}  // namespace

TriggerControlledItems::TriggerControlledItems(Dependencies dependencies)
    : itemCache_(dependencies.itemCache),
      savedSectionOrder_(dependencies.savedSectionOrder),
      log_(std::move(dependencies.log)),
      recache_(std::move(dependencies.recache)) {}

void TriggerControlledItems::update(const std::set<std::string>& identifiers) {
    requireMainActor();
    // An unchanged set leaves the shields alone and starts no further recache.
    if (identifiers == controlled_) return;
    const auto [bases, itemIdentifiers] = triggerBasesAndIdentifiers(itemCache_.get().managedItems());

    // Going from {a, b} to {b, c} leaves {a}. The difference needs both ranges sorted, which
    // std::set provides.
    std::set<std::string> leaving;
    std::ranges::set_difference(controlled_, identifiers, std::inserter(leaving, leaving.end()));
    std::set<std::string> released = leaving;
    std::set<std::string> reacquired;
    // An identifier may match without being equal, so one that left is not released while a new
    // one still matches it, and a shield matched by a new one is given up. Matching reads
    // `leaving`, which stays whole while `released` shrinks.
    for (const std::string& controlled : identifiers) {
        for (const std::string& match : triggerMatches(controlled, leaving, bases, itemIdentifiers)) released.erase(match);
        reacquired.merge(triggerMatches(controlled, shields_, bases, itemIdentifiers));
    }
    // An identifier without a saved position has nowhere to be restored to, so it gets no shield.
    std::set<std::string> restorable;
    std::ranges::copy_if(released, std::inserter(restorable, restorable.end()), [&](const std::string& identifier) {
        return LayoutSolver::savedPosition(identifier, savedSectionOrder_.get()).has_value();
    });

    // The members change only now, because the steps above compare against the old sets.
    controlled_ = identifiers;
    for (const std::string& identifier : reacquired) shields_.erase(identifier);
    shields_.insert(restorable.begin(), restorable.end());
    log_.debug("Updated trigger-controlled item set: active=" + std::to_string(identifiers.size()) +
               ", released=" + std::to_string(released.size()) + ", restorable=" + std::to_string(restorable.size()) +
               ", pendingRestore=" + std::to_string(shields_.size()));
    // Any release starts the recache, even when nothing released was restorable.
    if (!released.empty()) {
        releaseRecache_ = startTask(RunLoop::main(), recacheAfterRelease());
    }
}

Task<void> TriggerControlledItems::recacheAfterRelease() {
    auto pausing = sleepUnlessCancelled(kTriggerReleaseRecacheDelay);
    co_await std::move(pausing);
    // A wait that was cancelled must not go on to recache.
    if (isTaskCancelled()) co_return;
    auto passing = recache_();
    co_await std::move(passing);
}

std::set<std::string> TriggerControlledItems::identifiersUnderTriggerControl(const std::vector<std::string>& identifiers,
                                                                             std::span<const MenuBarItem> items) const {
    requireMainActor();
    // Released items that still have a shield count as controlled too. The result holds the
    // caller's own identifiers, not the ones they matched.
    std::set<std::string> decided = controlled_;
    decided.insert(shields_.begin(), shields_.end());
    if (decided.empty()) return {};
    const auto [bases, itemIdentifiers] = triggerBasesAndIdentifiers(items);
    std::set<std::string> under;
    std::ranges::copy_if(identifiers, std::inserter(under, under.end()), [&](const std::string& identifier) {
        return !triggerMatches(identifier, decided, bases, itemIdentifiers).empty();
    });
    return under;
}

const std::set<std::string>& TriggerControlledItems::controlledIdentifiers() const {
    requireMainActor();
    return controlled_;
}

// The reference follows later changes, so a caller that needs the set as it is now has to copy it.
const std::set<std::string>& TriggerControlledItems::restorationShields() const {
    requireMainActor();
    return shields_;
}

// Removes exact identifiers without trigger matching, and ignores those that have no shield.
void TriggerControlledItems::clearRestorationShields(const std::set<std::string>& clearing) {
    requireMainActor();
    for (const std::string& identifier : clearing) shields_.erase(identifier);
}

}  // namespace vell
