#include "Vell/UI/OnceScene.h"

#include "Platform/Concurrency/MainActor.h"

#include <utility>

namespace vell {

// The action is taken out before it runs, so that a set-up it starts itself finds nothing left to run.
void OnceScene::setUp() {
    requireMainActor();
    if (const std::function<void()> action = std::exchange(action_, nullptr)) action();
}

OnceScene once(std::function<void()> perform) { return OnceScene(std::move(perform)); }

}  // namespace vell
