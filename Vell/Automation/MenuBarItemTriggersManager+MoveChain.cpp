/*
 * Carries out trigger moves in batches, strictly one after another, and records how they end. Each
 * new batch takes over the handle of the one before and waits for it. Because that wait and each
 * move can outlast the decision behind the batch, it keeps checking that the same action would
 * still be decided now. A batch that gets through all its items is recorded as applied; one that
 * is stale, deferred or failed stops early without such a record.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <chrono>

namespace vell {

namespace {

using namespace std::chrono_literals;
using TriggerMoveResult = TriggerMoveHost::TriggerMoveResult;

std::string resultName(TriggerMoveResult result) {
    switch (result) {
        case TriggerMoveResult::moved: return "moved";
        case TriggerMoveResult::alreadyInSection: return "alreadyInSection";
        case TriggerMoveResult::unavailable: return "unavailable";
        case TriggerMoveResult::deferred: return "deferred";
        case TriggerMoveResult::failed: return "failed";
    }
    return "failed";
}

std::string secondsSince(ContinuousInstant start) {
    return MenuBarItemTriggersManager::formattedSeconds(
        std::chrono::duration<double>(ContinuousClock::now() - start).count());
}

}  // namespace

// Holds the trigger as it was when queued. The whole copy is later compared with the current
// trigger, so an edit to it makes the batch stale. The queue time serves only the log.
struct MenuBarItemTriggersManager::MoveBatch {
    MenuBarItemTrigger trigger;
    bool reveal = false;
    std::vector<std::string> identifiers;
    ContinuousInstant queuedAt;
    MenuBarSectionName section = MenuBarSectionName::visible;
};

void MenuBarItemTriggersManager::enqueueTriggerMove(const MenuBarItemTrigger& trigger, bool reveal,
                                                    std::vector<std::string> identifiers, MenuBarSectionName section) {
    requireMainActor();
    MoveBatch batch{trigger, reveal, std::move(identifiers), ContinuousClock::now(), section};
    // The new task owns its predecessor's handle, and moveChain_ always names the last batch,
    // which gives first in, first out.
    TaskHandle<void> previous = std::move(moveChain_);
    moveChain_ = startTask(mainExecutor(), runMoveBatch(std::move(previous), self_, std::move(batch)));
}

// Takes the manager weakly, because the wait and the moves may outlast it; self must be fetched
// again after each co_await before it is used.
Task<void> MenuBarItemTriggersManager::runMoveBatch(TaskHandle<void> previous,
                                                    std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                                    MoveBatch batch) {
    if (previous) co_await previous.value();
    previous.detach();
    // Whether the manager is still there, asked again after every suspension.
    const auto alive = [&manager]() -> MenuBarItemTriggersManager* {
        const auto self = manager.lock();
        return self ? *self : nullptr;
    };
    MenuBarItemTriggersManager* self = alive();
    if (!self || self->moveHost_.expired()) co_return;
    const ContinuousInstant batchStart = ContinuousClock::now();
    // Taken once, so the messages written here name the trigger alike throughout the batch.
    const std::string label = self->triggerLabel(batch.trigger);
    // While this batch waited its turn, the trigger may have been edited or the decision may have
    // turned.
    if (!self->isTriggerMoveStillWanted(batch.trigger, batch.reveal, batch.identifiers)) {
        self->dropStaleMove(batch);
        self->diagLog_.debug("Skipping stale trigger move for " + label + " after queue wait " +
                             secondsSince(batch.queuedAt));
        co_return;
    }
    MoveOptions options = triggerMoveOptions(batch.trigger);
    // Lets the host ask during a move whether it should go on. It captures copies and a weak
    // reference, so it can be called without this coroutine's locals, and it answers no once the
    // manager is gone.
    options.shouldProceed = [manager, batch] {
        const auto held = manager.lock();
        return held && (*held)->isTriggerMoveStillWanted(batch.trigger, batch.reveal, batch.identifiers);
    };
    self->diagLog_.debug("Starting trigger move batch for " + label + " after queue wait " +
                         secondsSince(batch.queuedAt));
    bool movedAny = false;
    for (const std::string& identifier : batch.identifiers) {
        // Checked again for each item: if the decision turns after the first of three, the other
        // two stay where they are.
        if (!self->isTriggerMoveStillWanted(batch.trigger, batch.reveal, batch.identifiers)) {
            self->diagLog_.debug("Stopping stale trigger move batch for " + label + " after " +
                                 secondsSince(batchStart));
            self->dropStaleMove(batch);
            co_return;
        }
        const ContinuousInstant itemStart = ContinuousClock::now();
        if (!self->isTriggerMoveStillWanted(batch.trigger, batch.reveal, batch.identifiers)) {
            self->clearPendingMove(batch.trigger.id);
            self->refreshRuntimeStatus(batch.trigger.id);
            co_return;
        }
        const auto host = self->moveHost_.lock();
        if (!host) co_return;
        // The local host pointer keeps the host alive while the move is awaited.
        const TriggerMoveResult result = co_await host->moveItemForTrigger(identifier, batch.section, options);
        self = alive();
        if (!self) co_return;
        // The result of a superseded move is dropped even if the item did move, because the
        // bookkeeping now has to follow the newer decision.
        if (!self->isTriggerMoveStillWanted(batch.trigger, batch.reveal, batch.identifiers)) {
            self->diagLog_.debug("Stopping superseded trigger move for " + label + " after " + secondsSince(itemStart));
            self->dropStaleMove(batch);
            co_return;
        }
        // The first item that is deferred, unavailable or failed ends the batch, and the items
        // after it are not tried.
        if (!self->recordMoveResult(batch, identifier, result, itemStart, movedAny)) co_return;
    }
    self->finishMoveBatch(batch, movedAny, batchStart);
}

// Clears the pending record only if it still describes this batch. When a hide has been queued
// after this reveal, the record belongs to the hide and must stay.
void MenuBarItemTriggersManager::dropStaleMove(const MoveBatch& batch) {
    if (isMovePending(batch.reveal, batch.identifiers, batch.trigger.id)) clearPendingMove(batch.trigger.id);
    refreshRuntimeStatus(batch.trigger.id);
}

// Returns whether the batch may go on to its next item. Only a real move sets movedAny; an item
// found in its section counts as success but not as a move.
bool MenuBarItemTriggersManager::recordMoveResult(const MoveBatch& batch, const std::string& identifier,
                                                  TriggerMoveResult result, ContinuousInstant itemStart,
                                                  bool& movedAny) {
    const UUID& id = batch.trigger.id;
    const std::string lead = "Trigger " + triggerLabel(batch.trigger) + " move for " + identifier;
    switch (result) {
        case TriggerMoveResult::moved:
        case TriggerMoveResult::alreadyInSection:
            diagLog_.debug(lead + " finished with " + resultName(result) + " in " + secondsSince(itemStart));
            movedAny = movedAny || result == TriggerMoveResult::moved;
            return true;
        case TriggerMoveResult::deferred:
            diagLog_.debug(lead + " deferred after " + secondsSince(itemStart));
            setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(MenuBarItemTriggerRuntimeStatus::Case::deferred), id);
            handleDeferredTriggerMove(batch.trigger, batch.reveal, batch.identifiers);
            return false;
        case TriggerMoveResult::unavailable:
        case TriggerMoveResult::failed:
            diagLog_.debug(lead + " failed with " + resultName(result) + " after " + secondsSince(itemStart));
            setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(result == TriggerMoveResult::unavailable
                                                                     ? MenuBarItemTriggerRuntimeStatus::Case::unavailable
                                                                     : MenuBarItemTriggerRuntimeStatus::Case::failed),
                             id);
            if (isMovePending(batch.reveal, batch.identifiers, id)) clearPendingMove(id);
            // With the applied record gone, the next evaluation cannot take this action as done
            // and may try it again.
            bookkeeping_.lastAppliedReveal.erase(id);
            bookkeeping_.lastAppliedItemIdentifiers.erase(id);
            return false;
    }
    return false;
}

void MenuBarItemTriggersManager::finishMoveBatch(const MoveBatch& batch, bool movedAny, ContinuousInstant batchStart) {
    const UUID& id = batch.trigger.id;
    diagLog_.debug("Finished trigger move batch for " + triggerLabel(batch.trigger) + " in " +
                   secondsSince(batchStart));
    // Must come before the applied record is written below: it reads the previous direction there,
    // and would otherwise find this very reveal and stay silent.
    postTriggerFiredNotification(batch.trigger, batch.reveal, movedAny);
    if (isMovePending(batch.reveal, batch.identifiers, id)) clearPendingMove(id);
    bookkeeping_.lastAppliedReveal[id] = batch.reveal;
    bookkeeping_.lastAppliedItemIdentifiers[id] = {batch.identifiers.begin(), batch.identifiers.end()};
    setRuntimeStatus(MenuBarItemTriggerRuntimeStatus::of(batch.reveal ? MenuBarItemTriggerRuntimeStatus::Case::active
                                                                      : MenuBarItemTriggerRuntimeStatus::Case::idle),
                     id);
}

// Decides everything afresh from the current state, items and time, so it also turns false when a
// trigger of higher priority has taken the items. Item order does not matter, but the set must be
// equal: a batch for {a, b} is stale once only a is decided.
bool MenuBarItemTriggersManager::isTriggerMoveStillWanted(const MenuBarItemTrigger& trigger, bool reveal,
                                                          const std::vector<std::string>& identifiers) const {
    requireMainActor();
    const auto& triggers = triggers_.get();
    const auto current = std::ranges::find(triggers, trigger.id, &MenuBarItemTrigger::id);
    // Compares the whole trigger, so even an edit that leaves the action alone stops the move.
    if (current == triggers.end() || *current != trigger) return false;
    if (!current->isEnabled || !isFeatureEnabled(*current)) return false;
    const PriorityDecisions decisions = resolvePriorityActions(currentSystemState(), presentItems(), WallClock::now());
    const auto action = decisions.actions.find(trigger.id);
    return action != decisions.actions.end() && action->second.reveal == reveal &&
           std::set<std::string>(action->second.identifiers.begin(), action->second.identifiers.end()) ==
               std::set<std::string>(identifiers.begin(), identifiers.end());
}

// The retry goes through a normal evaluation, not straight back into the chain. Both records are
// cleared first; with either left, the evaluation could take the action as applied or under way
// and not move anything.
void MenuBarItemTriggersManager::handleDeferredTriggerMove(const MenuBarItemTrigger& trigger, bool reveal,
                                                           const std::vector<std::string>& identifiers) {
    requireMainActor();
    if (isMovePending(reveal, identifiers, trigger.id)) clearPendingMove(trigger.id);
    // The next evaluation must not take the action as applied.
    bookkeeping_.lastAppliedReveal.erase(trigger.id);
    bookkeeping_.lastAppliedItemIdentifiers.erase(trigger.id);
    if (!isTriggerMoveStillWanted(trigger, reveal, identifiers)) return;
    diagLog_.debug("Retrying deferred trigger move for " + triggerLabel(trigger) + " after layout settles");
    // Replaces an evaluation already scheduled, as there is only one debounced task.
    scheduleEvaluation(1s);
}

MoveOptions MenuBarItemTriggersManager::triggerMoveOptions(const MenuBarItemTrigger& trigger) {
    // Following the front application, a move waits for the person to pause rather than fight their switching.
    if (hasFrontmostAppCondition(trigger)) {
        return {.requiredInputPause = 1s,
                .inputPauseTimeout = 3s,
                .watchdogTimeout = 2s,
                .maxMoveAttempts = 3,
                .hideCursorAcrossAttempts = false,
                .isUserInitiated = false};
    }
    // The input pause timeout and the watchdog timeout are not set here and keep the defaults of
    // MoveOptions.
    return {.requiredInputPause = 50ms, .maxMoveAttempts = 8, .hideCursorAcrossAttempts = true, .isUserInitiated = false};
}

// Notifies only on the change to revealed. If a is already revealed and a later batch reveals a
// and b, nothing is posted; after a finished hide the record is false, so the next reveal that
// moves something notifies again.
void MenuBarItemTriggersManager::postTriggerFiredNotification(const MenuBarItemTrigger& trigger, bool reveal,
                                                              bool movedAny) {
    requireMainActor();
    if (!reveal || !movedAny || !trigger.notifyOnReveal) return;
    const auto lastReveal = bookkeeping_.lastAppliedReveal.find(trigger.id);
    if (lastReveal != bookkeeping_.lastAppliedReveal.end() && lastReveal->second) return;
    const auto host = moveHost_.lock();
    if (!host) return;
    // Runs on its own, so the notification below is added without waiting for the answer.
    startTask(mainExecutor(), host->requestNotificationAuthorization()).detach();
    const std::string itemName = trigger.itemDisplayName.empty() ? "an item" : trigger.itemDisplayName;
    host->addNotification({.identifier = "TriggerFired",
                           .title = triggerLabel(trigger),
                           .body = "Revealed " + itemName + "."});
}

}  // namespace vell
