#pragma once

#include "Platform/Concurrency/Task.h"

#include <atomic>
#include <variant>
#include <stdexcept>

namespace vell {

// Raised in a task whose continuation was dropped, everywhere, without ever being resumed.
class ContinuationDroppedError : public std::logic_error {
public:
    ContinuationDroppedError() : std::logic_error("continuation dropped without being resumed") {}
};

namespace detail {

template <class T>
struct ContinuationCore {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::atomic<bool> resumed{false};
    std::coroutine_handle<> waiter;
    Executor* executor = nullptr;
    std::shared_ptr<TaskContext> context;
    std::optional<Value> value;
    std::exception_ptr error;

    // Only the first call wins; later ones are no-ops and answer false.
    bool complete(std::optional<Value> result, std::exception_ptr failure) {
        if (resumed.exchange(true, std::memory_order_acq_rel)) return false;
        value = std::move(result);
        error = std::move(failure);
        resumeOn(*executor, waiter, context);
        return true;
    }
};

// Owned only by the Continuation copies handed out: when the last one goes, a never-resumed waiter is
// resumed with ContinuationDroppedError rather than left suspended forever.
template <class T>
struct ContinuationGuard {
    explicit ContinuationGuard(std::shared_ptr<ContinuationCore<T>> shared) : core(std::move(shared)) {}
    ContinuationGuard(const ContinuationGuard&) = delete;
    ContinuationGuard& operator=(const ContinuationGuard&) = delete;
    ~ContinuationGuard() { core->complete(std::nullopt, std::make_exception_ptr(ContinuationDroppedError())); }

    std::shared_ptr<ContinuationCore<T>> core;
};

}  // namespace detail

// The resume side of withContinuation. Copies share one state; it resumes the waiting task exactly once,
// on the task's own executor, and further resumes do nothing.
template <class T>
class Continuation {
public:
    using Value = typename detail::ContinuationCore<T>::Value;

    explicit Continuation(std::shared_ptr<detail::ContinuationGuard<T>> guard) : guard_(std::move(guard)) {}

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool resume(U value) const {
        return guard_->core->complete(Value(std::move(value)), nullptr);
    }

    template <class U = T>
        requires std::is_void_v<U>
    bool resume() const {
        return guard_->core->complete(Value{}, nullptr);
    }

    bool resumeThrowing(std::exception_ptr error) const { return guard_->core->complete(std::nullopt, std::move(error)); }

    bool isResumed() const { return guard_->core->resumed.load(std::memory_order_acquire); }

private:
    std::shared_ptr<detail::ContinuationGuard<T>> guard_;
};

namespace detail {

template <class T, class Start>
struct ContinuationAwaiter {
    Start start;
    std::shared_ptr<ContinuationCore<T>> core = std::make_shared<ContinuationCore<T>>();

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> self) {
        auto& promise = promiseOf(self);
        const auto shared = core;  // the frame may resume elsewhere before start() returns
        shared->waiter = self;
        shared->executor = promise.executor;
        shared->context = promise.context;
        auto begin = std::move(start);
        begin(Continuation<T>(std::make_shared<ContinuationGuard<T>>(shared)));
    }

    T await_resume() {
        if (core->error) std::rethrow_exception(core->error);
        if constexpr (!std::is_void_v<T>) return std::move(*core->value);
    }
};

}  // namespace detail

// `co_await withContinuation<T>([](Continuation<T> c) { ... c.resume(value); })` bridges a callback to a
// task: `start` runs at once and hands the continuation to whatever will call back.
template <class T, class Start>
detail::ContinuationAwaiter<T, std::decay_t<Start>> withContinuation(Start&& start) {
    return {std::forward<Start>(start)};
}

}  // namespace vell
