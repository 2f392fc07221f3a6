#pragma once

#include "Platform/Concurrency/Confinement.h"
#include "Platform/Concurrency/RunLoop.h"

namespace vell {

// The main run loop is the main actor: user-interface state and the managers live there.
inline Executor& mainExecutor() { return RunLoop::main(); }

inline bool isOnMainActor() { return RunLoop::hasMain() && RunLoop::main().isCurrent(); }

// Stops the process unless the caller runs on the main actor (see requireOn), which counts as not so before the
// main loop is made.
inline void requireMainActor(std::source_location where = std::source_location::current()) {
    if (!isOnMainActor()) confinementBroken("the main actor", where);
}

}  // namespace vell
