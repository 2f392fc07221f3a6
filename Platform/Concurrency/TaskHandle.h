#pragma once

#include "Platform/Concurrency/Task.h"

#include <mutex>
#include <variant>
#include <vector>

namespace vell {

class WorkerPool;

namespace detail {

// Starts `task` as a task of its own on `executor`, with `context`. Once it has ended, its outcome is taken out
// of the frame, the frame is destroyed (with the arguments it holds), and only then does `store` receive the
// outcome: whoever `store` wakes finds nothing of the task left to release.
template <class T, class Store>
void launch(Executor& executor, Task<T> task, std::shared_ptr<TaskContext> context, Store store) {
    auto handle = task.release();
    auto& promise = handle.promise();
    promise.context = context;
    promise.executor = &executor;
    promise.onFinished = [handle, store = std::move(store)]() mutable {
        TaskOutcome<T> outcome = handle.promise().takeOutcome();
        handle.destroy();
        store(std::move(outcome));
    };
    resumeOn(executor, handle, std::move(context));
}

// The locals a new task inherits from the task that starts it, if any.
inline std::shared_ptr<const TaskLocalBinding> inheritedLocals() {
    const auto* current = TaskContext::current();
    return current ? current->locals() : nullptr;
}

// A coroutine waiting for a task's result, and where to resume it.
struct ResultWaiter {
    std::coroutine_handle<> handle;
    Executor* executor;
    std::shared_ptr<TaskContext> context;
};

template <class T>
class TaskState {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    explicit TaskState(std::shared_ptr<TaskContext> context) : context_(std::move(context)) {}

    TaskContext& context() { return *context_; }

    void finish(TaskOutcome<T> outcome) {
        std::vector<ResultWaiter> waiters;
        {
            std::lock_guard lock(mutex_);
            if (outcome.exception) {
                result_.template emplace<kError>(outcome.exception);
            } else if constexpr (std::is_void_v<T>) {
                result_.template emplace<kValue>();
            } else {
                result_.template emplace<kValue>(std::move(*outcome.value));
            }
            waiters.swap(waiters_);
        }
        for (auto& waiter : waiters) resumeOn(*waiter.executor, waiter.handle, std::move(waiter.context));
    }

    bool isFinished() const {
        std::lock_guard lock(mutex_);
        return result_.index() != 0;
    }

    // False when already finished: the caller then reads the result at once.
    bool addWaiter(ResultWaiter waiter) {
        std::lock_guard lock(mutex_);
        if (result_.index() != 0) return false;
        waiters_.push_back(std::move(waiter));
        return true;
    }

    T result() const {
        std::lock_guard lock(mutex_);
        if (result_.index() == kError) std::rethrow_exception(std::get<kError>(result_));
        if constexpr (!std::is_void_v<T>) return std::get<kValue>(result_);
    }

private:
    static constexpr std::size_t kValue = 1;
    static constexpr std::size_t kError = 2;

    const std::shared_ptr<TaskContext> context_;
    mutable std::mutex mutex_;
    std::variant<std::monostate, Value, std::exception_ptr> result_;
    std::vector<ResultWaiter> waiters_;
};

}  // namespace detail

// A running task. Cancels the task when cancelled, replaced or destroyed, unless detached first.
// Any number of coroutines may await its value.
template <class T = void>
class [[nodiscard]] TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    TaskHandle(TaskHandle&& other) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle() { cancel(); }

    explicit operator bool() const { return static_cast<bool>(state_); }

    void cancel() {
        if (state_) state_->context().cancel();
    }
    bool isCancelled() const { return state_ && state_->context().isCancelled(); }
    bool isFinished() const { return state_ && state_->isFinished(); }

    // Lets the task run on without this handle.
    void detach() { state_.reset(); }

    struct ValueAwaiter {
        std::shared_ptr<detail::TaskState<T>> state;
        bool await_ready() const { return state->isFinished(); }
        template <class Promise>
        bool await_suspend(std::coroutine_handle<Promise> self) {
            auto& promise = detail::promiseOf(self);
            return state->addWaiter({self, promise.executor, promise.context});
        }
        T await_resume() const { return state->result(); }
    };

    // `co_await handle.value()`: the task's result, or its error rethrown. Awaiting does not cancel it.
    ValueAwaiter value() const {
        assert(state_ && "awaiting an empty task handle");
        return ValueAwaiter{state_};
    }

    // The result of a finished task; for tests and synchronous callers that know it has finished.
    T result() const { return state_->result(); }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

// The handle's result as a task, for what takes a task to await (a cancellation handler, a time-out). Awaiting it
// does not cancel the handle's task.
template <class T>
Task<T> resultOf(const TaskHandle<T>& handle) {
    co_return co_await handle.value();
}

// Starts `task` on `executor` as a task of its own. It inherits the task-locals of the task that starts it.
template <class T>
TaskHandle<T> startTask(Executor& executor, Task<T> task, TaskPriority priority = TaskPriority::medium) {
    auto context = std::make_shared<TaskContext>(priority, detail::inheritedLocals());
    auto state = std::make_shared<detail::TaskState<T>>(context);
    detail::launch(executor, std::move(task), std::move(context),
                   [state](detail::TaskOutcome<T> outcome) { state->finish(std::move(outcome)); });
    return TaskHandle<T>(std::move(state));
}

// Starts `task` on the worker pool at `priority`, with no handle, no inherited locals and no way to cancel.
void detachTask(Task<void> task, TaskPriority priority = TaskPriority::medium);

}  // namespace vell
