#pragma once

#include "Platform/Concurrency/Executor.h"

#include <functional>
#include <memory>

namespace vell {

// Runs a handler as a job of an executor every `period`, the first time one period after it is made, until it
// is destroyed. Ticks keep to their schedule: a late tick does not push the later ones back.
class RepeatingTimer {
public:
    RepeatingTimer(Executor& executor, Duration period, std::function<void()> handler);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

private:
    struct State;
    static void arm(const std::shared_ptr<State>& state, ContinuousInstant deadline);
    static void fire(const std::shared_ptr<State>& state, ContinuousInstant deadline);

    std::shared_ptr<State> state_;
};

}  // namespace vell
