/*
 * Tracks the executor current on each thread through a thread-local pointer.
 */
#include "Platform/Concurrency/Executor.h"

namespace vell {

namespace {
thread_local Executor* tCurrentExecutor = nullptr;
}

Executor* Executor::current() { return tCurrentExecutor; }

Executor::CurrentScope::CurrentScope(Executor* executor) : previous_(tCurrentExecutor) {
    tCurrentExecutor = executor;
}

// Nested scopes must end innermost first, on the same thread.
Executor::CurrentScope::~CurrentScope() { tCurrentExecutor = previous_; }

}  // namespace vell
