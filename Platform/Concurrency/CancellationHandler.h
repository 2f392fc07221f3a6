#pragma once

#include "Platform/Concurrency/Task.h"

namespace vell {

// Runs `operation`; if the task is cancelled meanwhile, `onCancel` runs at once on the cancelling thread
// (or immediately when the task is already cancelled), while the operation goes on to its end.
template <class T>
Task<T> withTaskCancellationHandler(Task<T> operation, std::function<void()> onCancel) {
    TaskContext* context = co_await currentTaskContext();
    struct Registration {
        TaskContext* context;
        TaskContext::HandlerId id;
        ~Registration() { context->removeCancellationHandler(id); }
    } registration{context, context->addCancellationHandler(std::move(onCancel))};
    co_return co_await std::move(operation);
}

}  // namespace vell
