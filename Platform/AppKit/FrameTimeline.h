#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <functional>

namespace vell {

// A view's animation schedule: while running, `onFrame` is called on the main loop once per display frame (sixty
// a second) with the continuous clock's time; paused, nothing runs at all. The timeline must go before anything
// `onFrame` uses. Main thread only.
class FrameTimeline {
public:
    static constexpr Duration kFrameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);

    explicit FrameTimeline(std::function<void(ContinuousInstant)> onFrame) : onFrame_(std::move(onFrame)) {}
    FrameTimeline(const FrameTimeline&) = delete;
    FrameTimeline& operator=(const FrameTimeline&) = delete;
    ~FrameTimeline() { running_.cancel(); }

    bool isRunning() const { return isRunning_; }
    void setRunning(bool running);

private:
    Task<void> frames();

    const std::function<void(ContinuousInstant)> onFrame_;
    bool isRunning_ = false;
    TaskHandle<void> running_;
};

}  // namespace vell
