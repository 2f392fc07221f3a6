#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <cassert>

namespace vell {

// The main run loop is the main actor: user-interface state and the managers live there.
inline Executor& mainExecutor() { return RunLoop::main(); }

inline bool isOnMainActor() { return RunLoop::hasMain() && RunLoop::main().isCurrent(); }

#define VELL_ASSERT_MAIN_ACTOR() assert(::vell::isOnMainActor() && "must run on the main actor")

}  // namespace vell
