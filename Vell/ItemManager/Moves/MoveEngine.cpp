#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"

namespace vell {

MoveEngine::MoveEngine(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      defaults_(dependencies.defaults),
      log_(dependencies.log),
      eventSemaphore_(dependencies.eventSemaphore),
      failureLedger_(dependencies.failureLedger),
      lastMoveOperationTimestamp_(dependencies.lastMoveOperationTimestamp),
      hooks_(std::move(dependencies)),
      circuitBreaker_(std::make_unique<MoveCircuitBreaker>(log_)) {
    requireMainActor();
}

MoveEngine::~MoveEngine() = default;

void MoveEngine::recordMacOSRefusal(const MenuBarItem& item) {
    requireMainActor();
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
