#pragma once

#include "Platform/Concurrency/TaskPriority.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace vell {

// One task-local binding; bindings form an immutable chain so child tasks can share their parent's.
struct TaskLocalBinding {
    const void* key;
    std::shared_ptr<const void> value;
    std::shared_ptr<const TaskLocalBinding> next;
};

// What a running task shares with everything it awaits: its cancellation state, priority and task-locals.
class TaskContext {
public:
    using HandlerId = std::uint64_t;

    TaskContext(TaskPriority priority, std::shared_ptr<const TaskLocalBinding> locals);

    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }

    // Marks the task cancelled and runs its cancellation handlers, once, on the calling thread.
    void cancel();

    // Runs `handler` on cancellation. When already cancelled it runs at once and the id is 0.
    HandlerId addCancellationHandler(std::function<void()> handler);
    void removeCancellationHandler(HandlerId id);

    TaskPriority priority() const noexcept { return priority_; }

    // Only the task's own code reads and rebinds its locals, one step at a time, so no lock is needed.
    const std::shared_ptr<const TaskLocalBinding>& locals() const noexcept { return locals_; }
    void setLocals(std::shared_ptr<const TaskLocalBinding> locals) { locals_ = std::move(locals); }

    // The context of the task whose code runs on this thread, or nullptr.
    static TaskContext* current();

    // Makes `context` current on this thread for the scope's lifetime.
    class Scope {
    public:
        explicit Scope(TaskContext* context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TaskContext* previous_;
    };

private:
    std::atomic<bool> cancelled_{false};
    const TaskPriority priority_;
    std::shared_ptr<const TaskLocalBinding> locals_;
    std::mutex mutex_;
    std::map<HandlerId, std::function<void()>> handlers_;
    HandlerId nextHandlerId_ = 1;
};

// Whether the current task has been cancelled (false outside any task).
bool isTaskCancelled();

// Throws CancellationError when the current task has been cancelled.
void checkCancellation();

}  // namespace vell
