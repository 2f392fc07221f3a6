#pragma once

#include "Platform/Concurrency/Task.h"

namespace vell {

// A value bound for the duration of a task and everything it awaits; tasks started from inside inherit it.
template <class T>
class TaskLocal {
public:
    explicit TaskLocal(T defaultValue) : defaultValue_(std::move(defaultValue)) {}
    TaskLocal(const TaskLocal&) = delete;
    TaskLocal& operator=(const TaskLocal&) = delete;

    // The innermost binding of the current task, or the default outside any binding.
    T get() const {
        const auto* context = TaskContext::current();
        for (auto binding = context ? context->locals().get() : nullptr; binding; binding = binding->next.get()) {
            if (binding->key == this) return *static_cast<const T*>(binding->value.get());
        }
        return defaultValue_;
    }

    // Runs `body` with this local bound to `value`.
    template <class R>
    Task<R> withValue(T value, Task<R> body) const {
        TaskContext* context = co_await currentTaskContext();
        RestoreLocals restore{context, context->locals()};
        context->setLocals(std::make_shared<const TaskLocalBinding>(
            TaskLocalBinding{this, std::make_shared<const T>(std::move(value)), context->locals()}));
        co_return co_await std::move(body);
    }

private:
    struct RestoreLocals {
        TaskContext* context;
        std::shared_ptr<const TaskLocalBinding> saved;
        ~RestoreLocals() { context->setLocals(std::move(saved)); }
    };

    T defaultValue_;
};

}  // namespace vell
