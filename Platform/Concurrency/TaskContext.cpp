/*
 * Cancellation sets a flag once and runs the registered handlers outside the lock, while a
 * thread-local pointer, set and restored by nested scopes, tells code which task it runs in.
 */
#include "Platform/Concurrency/TaskContext.h"

#include "Platform/Concurrency/CancellationError.h"

namespace vell {

namespace {
thread_local TaskContext* tCurrentContext = nullptr;
}

TaskContext::TaskContext(TaskPriority priority, std::shared_ptr<const TaskLocalBinding> locals)
    : priority_(priority), locals_(std::move(locals)) {}

void TaskContext::cancel() {
    std::map<HandlerId, std::function<void()>> handlers;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex that registration also takes, so a handler is either in the map
        // before the swap or its registration sees the flag and runs it at once.
        if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
        handlers.swap(handlers_);
    }
    for (auto& [id, handler] : handlers) handler();
}

TaskContext::HandlerId TaskContext::addCancellationHandler(std::function<void()> handler) {
    {
        std::lock_guard lock(mutex_);
        if (!isCancelled()) {
            const auto id = nextHandlerId_++;
            handlers_.emplace(id, std::move(handler));
            return id;
        }
    }
    handler();
    return 0;
}

void TaskContext::removeCancellationHandler(HandlerId id) {
    std::lock_guard lock(mutex_);
    // An id of 0, or one cancel() has already taken, matches nothing. Returning does not mean the
    // handler has finished: it may still be running on another thread.
    handlers_.erase(id);
}

TaskContext* TaskContext::current() { return tCurrentContext; }

TaskContext::Scope::Scope(TaskContext* context) : previous_(tCurrentContext) { tCurrentContext = context; }

TaskContext::Scope::~Scope() { tCurrentContext = previous_; }

bool isTaskCancelled() {
    const auto* context = TaskContext::current();
    return context && context->isCancelled();
}

void checkCancellation() {
    if (isTaskCancelled()) throw CancellationError();
}

}  // namespace vell
