#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"

namespace vell {

class Executor;

// Whether the About pane's copy button says "Copied": from each copy until 1.2 s of the continuous clock after the
// latest, a later copy taking over the wait and an ended wait changing nothing. Main thread only.
class VersionCopyFeedback {
public:
    static constexpr Duration kShownFor = std::chrono::milliseconds(1200);

    explicit VersionCopyFeedback(Executor& executor) : executor_(executor) {}

    const Observable<bool>& didCopyVersion() const { return didCopyVersion_; }

    // The version line was just copied.
    void copied();
    // The pane went: the wait ends, what is shown stays.
    void cancel();

private:
    Task<void> endAfterDelay();

    Executor& executor_;
    Observable<bool> didCopyVersion_{false};
    TaskHandle<void> task_;
};

}  // namespace vell
