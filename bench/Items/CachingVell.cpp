/*
 * Brings an item manager to a steady state over a simulated bar, then runs single cache passes on
 * demand. Construction repeats passes until one writes nothing, so later passes meet a known
 * reading.
 */
#include "bench/Items/CachingVell.h"

#include "Vell/ItemManager/Cache/CachePipeline.h"

#include <stdexcept>

namespace vell::bench {

namespace {

// Passes it may take before the reading settles: the first ones learn the items and the dividers.
constexpr int kSettlingPasses = 10;

}  // namespace

CachingVell::CachingVell(MenuBarScene& scene, UserDefaults& defaults)
    : reader_(test::itemReaderOver(scene.platform(), itemService_, defaults)),
      appState_(test::makeItemManagerAppState(scene.platform(), reader_, notifications_, defaults, systemDefaults_)),
      manager_(appState_->itemManager()) {
    test::installDividers(appState_, scene.platform());
    manager_.useCollaborators(test::collaboratorsOf(*appState_));
    settle();
}

// The loop is drained after the state is released, while the reader and service connection still
// exist for work left on it.
CachingVell::~CachingVell() {
    appState_.reset();
    RunLoop::main().runUntilIdle();
}

bool CachingVell::pass() {
    const std::int64_t writesBefore = cacheWrites_;
    const std::int64_t cyclesBefore = manager_.cachePipeline().completedCacheCycles().get();
    finishOnMain(manager_.cacheItemsRegardless(std::nullopt, {.resolveSourcePID = true}));
    // Exactly one more completed cycle is required, so a skipped pass cannot be timed as a fast
    // one.
    if (manager_.cachePipeline().completedCacheCycles().get() != cyclesBefore + 1) {
        throw std::runtime_error("the pass did not complete");
    }
    return cacheWrites_ != writesBefore;
}

void CachingVell::settle() {
    for (int attempt = 0; attempt < kSettlingPasses; ++attempt) {
        if (!pass()) return;
    }
    throw std::runtime_error("the reading did not settle");
}

}  // namespace vell::bench
