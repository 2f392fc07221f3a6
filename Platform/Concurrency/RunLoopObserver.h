#pragma once

#include "Platform/Concurrency/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>

namespace vell {

// A repeating observer of one activity of a run loop's passes (see RunLoop::addObserver), made unscheduled: `add`
// puts it on a loop in a mode, `remove` takes it off, and it leaves its loop when destroyed. It is on one loop in one
// mode at a time. Used on that loop's thread; the loop must outlive its place there.
//
//     RunLoopObserver observer(RunLoopActivity::beforeSources, 0, [] { ... });
//     observer.add(*RunLoop::current(), RunLoopMode::common);
class RunLoopObserver {
public:
    RunLoopObserver(RunLoopActivity activity, int order, std::function<void()> callback);
    ~RunLoopObserver();
    RunLoopObserver(const RunLoopObserver&) = delete;
    RunLoopObserver& operator=(const RunLoopObserver&) = delete;

    // Adding it again where it is changes nothing.
    void add(RunLoop& loop, RunLoopMode mode);
    // Does nothing unless it is on that loop in that mode.
    void remove(RunLoop& loop, RunLoopMode mode);

private:
    struct Placement {
        RunLoop* loop;
        RunLoopMode mode;
        RunLoopObserverId id;
    };

    const RunLoopActivity activity_;
    const int order_;
    // Shared with the loop, so that the callback lives on through a call that destroys this observer.
    const std::shared_ptr<const std::function<void()>> callback_;
    std::optional<Placement> placement_;
};

}  // namespace vell
