#include "Platform/Concurrency/RunLoop.h"

#include "Platform/Concurrency/Confinement.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <memory>

namespace vell {

void RunLoop::post(Job job, RunLoopMode mode) {
    if (mode == RunLoopMode::common) {
        post(std::move(job));
        return;
    }
    post([this, job = std::move(job)]() mutable { runOrHold(0, job); });
}

// The timer learns its own identifier once it is issued, so that a held timer can still be cancelled by it; the
// caller cannot cancel before that either.
TimerId RunLoop::postAfter(Duration delay, Job job, RunLoopMode mode) {
    if (mode == RunLoopMode::common) return postAfter(delay, std::move(job));
    auto issued = std::make_shared<std::atomic<TimerId>>(0);
    const TimerId timer = postAfter(delay, [this, issued, job = std::move(job)]() mutable {
        runOrHold(issued->load(), job);
    });
    issued->store(timer);
    return timer;
}

// Work that comes due while earlier work is still held queues behind it, so that default-mode work runs in the
// order it came due; the held work is being handed back then (endTracking), this with it.
void RunLoop::runOrHold(TimerId timer, Job& job) {
    {
        std::lock_guard lock(mutex_);
        if (trackingDepth_ > 0 || !heldForDefaultMode_.empty()) {
            heldForDefaultMode_.push_back({timer, std::move(job)});
            return;
        }
    }
    job();
}

// Called with mutex_ held.
Job RunLoop::takeHeld(TimerId timer) {
    const auto found = std::find_if(heldForDefaultMode_.begin(), heldForDefaultMode_.end(),
                                    [&](const HeldJob& held) { return held.timer == timer; });
    if (timer == 0 || found == heldForDefaultMode_.end()) return nullptr;
    Job job = std::move(found->job);
    heldForDefaultMode_.erase(found);
    return job;
}

void RunLoop::beginTracking() {
    requireOn(*this, "this run loop");
    ++trackingDepth_;
}

// The held work stays in its list until it runs, one job at a time, so a held timer can be cancelled up to then.
void RunLoop::endTracking() {
    requireOn(*this, "this run loop");
    assert(trackingDepth_ > 0);
    if (--trackingDepth_ > 0) return;
    post([this] { runHeldJobs(); });
}

bool RunLoop::isTracking() const {
    requireOn(*this, "this run loop");
    return trackingDepth_ > 0;
}

// A held job may open a menu in turn: what is still held then waits for that menu's tracking to end. After a job
// that throws, the rest run on a later pass.
void RunLoop::runHeldJobs() {
    while (trackingDepth_ == 0) {
        Job next;
        {
            std::lock_guard lock(mutex_);
            if (heldForDefaultMode_.empty()) return;
            next = std::move(heldForDefaultMode_.front().job);
            heldForDefaultMode_.pop_front();
        }
        try {
            next();
        } catch (...) {
            post([this] { runHeldJobs(); });
            throw;
        }
    }
}

RunLoop::TrackingScope::TrackingScope(RunLoop* loop) : loop_(loop) {
    if (loop_) loop_->beginTracking();
}

RunLoop::TrackingScope::~TrackingScope() {
    if (loop_) loop_->endTracking();
}

}  // namespace vell
