#pragma once

#include "Platform/Concurrency/Actor.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/WorkerPool.h"

#include <functional>
#include <optional>

namespace vell {

// Keeps the last fetched value for a short while and lets concurrent callers share one fetch: captures come
// in bursts, and asking the system for its shareable content is slow. Holds at most one value; a failed
// fetch leaves the previous one in place.
template <class Value>
class ShareableContentCache : public Actor {
public:
    using Fetch = std::function<Task<Value>()>;

    // The cached value when it is younger than `maxAge` (a zero age never accepts it); otherwise the result of
    // the fetch in flight, or of a new one. The fetch runs as a task of its own, outside the actor, to its end:
    // a caller that is cancelled while it waits still gets its result. The fetch's error is rethrown.
    Task<Value> content(Duration maxAge, Fetch fetch) {
        co_await isolate();
        if (cached_ && ContinuousClock::now() - cached_->timestamp < maxAge) co_return cached_->content;
        if (inFlightTask_) {
            auto joined = inFlightTask_.value();
            co_return co_await joined;
        }
        const TaskContext* caller = co_await currentTaskContext();
        inFlightTask_ = startTask(WorkerPool::shared(), fetch(), caller ? caller->priority() : TaskPriority::medium);
        auto started = inFlightTask_.value();
        try {
            Value value = co_await started;
            cached_ = Cached{value, ContinuousClock::now()};
            inFlightTask_ = {};
            co_return value;
        } catch (...) {
            inFlightTask_ = {};
            throw;
        }
    }

private:
    struct Cached {
        Value content;
        ContinuousInstant timestamp;
    };

    std::optional<Cached> cached_;
    TaskHandle<Value> inFlightTask_;
};

}  // namespace vell
