#include "Vell/Automation/MenuBarItemTriggersManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Sleep.h"

namespace vell {

void MenuBarItemTriggersManager::scheduleEvaluation(Duration delay) {
    debouncedEvaluationTask_.cancel();
    debouncedEvaluationTask_ = startTask(mainExecutor(), evaluateAfter(self_, delay));
}

Task<void> MenuBarItemTriggersManager::evaluateAfter(std::weak_ptr<MenuBarItemTriggersManager*> manager,
                                                      Duration delay) {
    co_await sleepUnlessCancelled(delay);
    // A task cancelled after its sleep was over still ends here.
    if (isTaskCancelled()) co_return;
    const auto alive = manager.lock();
    if (!alive) co_return;
    MenuBarItemTriggersManager& self = **alive;
    self.evaluate(self.currentSystemState(), true);
}

SystemState MenuBarItemTriggersManager::currentSystemState() const {
    SystemState state = systemStateMonitor_.state().get();
    state.scriptOutcomes = scriptOutcomes_;
    state.imageHashes = imageHashes_;
    state.exactImageHashes = exactImageHashes_;
    state.itemsSeekingAttention = itemsSeekingAttention();
    return state;
}

std::set<std::string> MenuBarItemTriggersManager::itemsSeekingAttention() const { return {}; }

void MenuBarItemTriggersManager::evaluate(const SystemState& state, [[maybe_unused]] bool immediate) {
    evaluationPasses_.send(state);
}

}  // namespace vell
