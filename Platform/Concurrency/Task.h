#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/TaskContext.h"

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vell {

template <class T = void>
class Task;

namespace detail {

// A job that resumes a suspended coroutine with its task's context current.
inline Job resumeJob(std::coroutine_handle<> handle, std::shared_ptr<TaskContext> context) {
    return [handle, context = std::move(context)] {
        TaskContext::Scope scope(context.get());
        handle.resume();
    };
}

inline void resumeOn(Executor& executor, std::coroutine_handle<> handle, std::shared_ptr<TaskContext> context) {
    const auto priority = context ? context->priority() : TaskPriority::medium;
    executor.post(resumeJob(handle, std::move(context)), priority);
}

// State every coroutine frame of ours carries, whatever its result type.
struct PromiseBase {
    std::shared_ptr<TaskContext> context;
    Executor* executor = nullptr;  // where this frame's code runs
    std::coroutine_handle<> continuation;
    Executor* continuationExecutor = nullptr;
    std::function<void()> onFinished;  // set for a task started on its own; may destroy the frame
    std::exception_ptr exception;

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> self) noexcept {
            PromiseBase& promise = self.promise();
            if (promise.continuation) {
                // The awaiting frame continues where it runs: here when that is this thread's executor,
                // otherwise by a hop back to it.
                auto* home = promise.continuationExecutor;
                if (!home || home->isCurrent()) return promise.continuation;
                resumeOn(*home, promise.continuation, promise.context);
                return std::noop_coroutine();
            }
            if (promise.onFinished) {
                auto finished = std::move(promise.onFinished);
                finished();  // the frame may be gone from here on
            }
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
};

// What a finished task left, taken out of its frame so that the frame can go before anyone reads it: its error,
// or its value (none for a task of void).
template <class T>
struct TaskOutcome {
    std::exception_ptr exception;
    std::optional<T> value;
};

template <>
struct TaskOutcome<void> {
    std::exception_ptr exception;
};

template <class T>
struct TaskPromise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
    T takeResult() {
        if (exception) std::rethrow_exception(exception);
        return std::move(*value);
    }
    TaskOutcome<T> takeOutcome() { return {exception, std::move(value)}; }
};

template <>
struct TaskPromise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void takeResult() {
        if (exception) std::rethrow_exception(exception);
    }
    TaskOutcome<void> takeOutcome() { return {exception}; }
};

template <class Promise>
PromiseBase& promiseOf(std::coroutine_handle<Promise> handle) {
    return handle.promise();
}

}  // namespace detail

// A coroutine that produces a T. It does nothing until awaited (then it runs as part of the awaiting task,
// sharing its cancellation and task-locals) or started with startTask (then it is a task of its own).
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Hands the frame over to whoever runs it on its own (startTask).
    Handle release() { return std::exchange(handle_, {}); }

    struct Awaiter {
        Handle child;

        bool await_ready() noexcept { return false; }

        template <class ParentPromise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<ParentPromise> parent) {
            auto& parentPromise = detail::promiseOf(parent);
            auto& childPromise = child.promise();
            childPromise.context = parentPromise.context;
            childPromise.executor = parentPromise.executor;
            childPromise.continuation = parent;
            childPromise.continuationExecutor = parentPromise.executor;
            return child;
        }

        T await_resume() { return child.promise().takeResult(); }
    };

    Awaiter operator co_await() && noexcept {
        assert(handle_ && "awaiting an empty task");
        return Awaiter{handle_};
    }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    Handle handle_;
};

namespace detail {

template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

// Awaitables that read the awaiting frame's own state without suspending it.
struct CurrentContextAwaiter {
    TaskContext* context = nullptr;
    bool await_ready() noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> self) noexcept {
        context = promiseOf(self).context.get();
        return false;
    }
    TaskContext* await_resume() noexcept { return context; }
};

struct CurrentExecutorAwaiter {
    Executor* executor = nullptr;
    bool await_ready() noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> self) noexcept {
        executor = promiseOf(self).executor;
        return false;
    }
    Executor* await_resume() noexcept { return executor; }
};

}  // namespace detail

// `co_await currentTaskContext()` gives the awaiting task's context; `co_await currentExecutor()` the
// executor its code runs on.
inline detail::CurrentContextAwaiter currentTaskContext() { return {}; }
inline detail::CurrentExecutorAwaiter currentExecutor() { return {}; }

// `co_await hopTo(executor)` moves the rest of the coroutine onto another executor (an actor's, the main
// loop). Whoever awaits this coroutine is still resumed on its own executor afterwards.
struct HopAwaiter {
    Executor& target;
    bool await_ready() noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> self) {
        auto& promise = detail::promiseOf(self);
        if (promise.executor == &target && target.isCurrent()) return false;
        promise.executor = &target;
        detail::resumeOn(target, self, promise.context);
        return true;
    }
    void await_resume() noexcept {}
};

inline HopAwaiter hopTo(Executor& target) { return HopAwaiter{target}; }

}  // namespace vell
