#pragma once

#include "Platform/Concurrency/TaskHandle.h"

#include <array>
#include <atomic>

namespace vell {

namespace detail {

template <class T>
struct RaceState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::array<std::shared_ptr<TaskContext>, 2> children;
    std::atomic<bool> decided{false};
    std::atomic<int> running{2};
    std::optional<Value> value;
    std::exception_ptr error;
    std::coroutine_handle<> parent;
    Executor* parentExecutor = nullptr;
    std::shared_ptr<TaskContext> parentContext;

    // The first child to end decides the result and cancels the other.
    void childEnded(std::size_t index, TaskOutcome<T> outcome) {
        if (!decided.exchange(true, std::memory_order_acq_rel)) {
            if (outcome.exception) {
                error = outcome.exception;
            } else if constexpr (std::is_void_v<T>) {
                value.emplace();
            } else {
                value.emplace(std::move(*outcome.value));
            }
            children[1 - index]->cancel();
        }
        if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) resumeOn(*parentExecutor, parent, parentContext);
    }
};

template <class T>
struct RaceAwaiter {
    std::shared_ptr<RaceState<T>> state;
    std::array<Task<T>, 2> contenders;

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    void await_suspend(std::coroutine_handle<Promise> self) {
        auto& promise = promiseOf(self);
        const auto shared = state;
        auto tasks = std::move(contenders);
        shared->parent = self;
        shared->parentExecutor = promise.executor;
        shared->parentContext = promise.context;
        for (std::size_t i = 0; i < 2; ++i) {
            launch(*promise.executor, std::move(tasks[i]), shared->children[i],
                   [shared, i](TaskOutcome<T> ended) { shared->childEnded(i, std::move(ended)); });
        }
    }

    T await_resume() {
        if (state->error) std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
};

}  // namespace detail

// Runs both tasks concurrently and answers with the result (or error) of the first to end; the other is
// cancelled and awaited before this returns. Cancelling the caller cancels both.
template <class T>
Task<T> race(Task<T> first, Task<T> second) {
    TaskContext* context = co_await currentTaskContext();
    auto state = std::make_shared<detail::RaceState<T>>();
    for (auto& child : state->children) child = std::make_shared<TaskContext>(context->priority(), context->locals());
    const auto handlerId = context->addCancellationHandler([state] {
        for (auto& child : state->children) child->cancel();
    });
    struct Unregister {
        TaskContext* context;
        TaskContext::HandlerId id;
        ~Unregister() { context->removeCancellationHandler(id); }
    } unregister{context, handlerId};
    // A named awaiter: GCC 12 mishandles move-only temporaries inside a co_await operand.
    detail::RaceAwaiter<T> contest{state, {std::move(first), std::move(second)}};
    co_return co_await contest;
}

}  // namespace vell
