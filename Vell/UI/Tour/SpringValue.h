#pragma once

#include "Platform/Concurrency/Clock.h"

namespace vell {

// How a change eases in: a spring given by its response (the period of its undamped swing, in seconds) and its
// damping fraction (1 settles without overshoot, less swings past the target first).
struct Spring {
    double response = 0.5;
    double dampingFraction = 1.0;
};

// A number that follows its target along a spring, read at any instant: a new target starts from where the
// value stands then, after an optional delay.
class SpringValue {
public:
    explicit SpringValue(double value) : from_(value), to_(value) {}

    double target() const { return to_; }
    void animate(double target, Spring spring, ContinuousInstant now, Duration delay = Duration::zero());
    // Sets the value at once, with no spring.
    void jump(double value);

    double value(ContinuousInstant now) const;
    bool isSettled(ContinuousInstant now) const;

private:
    double progress(double seconds) const;

    double from_;
    double to_;
    Spring spring_;
    ContinuousInstant start_{};
};

}  // namespace vell
