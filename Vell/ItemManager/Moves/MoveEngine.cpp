/*
 * Builds the engine from its dependencies and keeps its records: the times of the last moves, and
 * the items macOS refused to move, keyed by tag identifier. A refusal whose cooldown is over stays
 * stored until retainRecentMacOSRefusals next runs. The methods that change these records require
 * the main actor.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "Vell/Items/MenuBarItemFailureLedger.h"

namespace vell {

// The dependencies are read before hooks_ takes them by move, which relies on the class declaring
// its members in that order.
MoveEngine::MoveEngine(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      defaults_(dependencies.defaults),
      log_(dependencies.log),
      eventSemaphore_(std::make_unique<SimpleSemaphore>(1)),
      failureLedger_(std::make_unique<MenuBarItemFailureLedger>(defaults_)),
      hooks_(std::move(dependencies)),
      circuitBreaker_(std::make_unique<MoveCircuitBreaker>(log_)) {
    requireMainActor();
}

// Defined here, where the types held by unique_ptr are complete.
MoveEngine::~MoveEngine() = default;

const ObservedProperty<std::optional<ContinuousInstant>>& MoveEngine::lastMoveOperationTimestamp() const {
    return lastMoveOperationTimestamp_;
}

const ObservedProperty<std::optional<ContinuousInstant>>& MoveEngine::lastUserMoveOperationTimestamp() const {
    return lastUserMoveOperationTimestamp_;
}

void MoveEngine::recordUserMove() {
    requireMainActor();
    // One reading of the clock serves both stamps, so they are equal after a user's move.
    const ContinuousInstant now = ContinuousClock::now();
    lastMoveOperationTimestamp_.set(now);
    lastUserMoveOperationTimestamp_.set(now);
}

void MoveEngine::setLastMoveForTesting(std::optional<ContinuousInstant> stamp) {
    requireMainActor();
    lastMoveOperationTimestamp_.set(stamp);
}

void MoveEngine::recordMacOSRefusal(const MenuBarItem& item) {
    requireMainActor();
    // A repeated refusal replaces the old time, so the cooldown starts afresh.
    macOSRefusedMoves_.insert_or_assign(item.tag.tagIdentifier(), ContinuousClock::now());
}

void MoveEngine::clearMacOSRefusal(const MenuBarItem& item) {
    requireMainActor();
    macOSRefusedMoves_.erase(item.tag.tagIdentifier());
}

std::set<std::string> MoveEngine::retainRecentMacOSRefusals() {
    requireMainActor();
    const ContinuousInstant now = ContinuousClock::now();
    std::erase_if(macOSRefusedMoves_, [&](const auto& refusal) { return !isWithinMacOSRefusalCooldown(refusal, now); });
    std::set<std::string> identifiers;
    for (const auto& [identifier, refusedAt] : macOSRefusedMoves_) identifiers.insert(identifier);
    return identifiers;
}

}  // namespace vell
