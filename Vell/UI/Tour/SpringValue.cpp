/*
 * Computes a spring's position directly from the time since its start, so reads may come at any
 * moment and in any number without stepping a simulation.
 */
#include "Vell/UI/Tour/SpringValue.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vell {

namespace {

double angularFrequency(const Spring& spring) { return 2 * std::numbers::pi / std::max(spring.response, 1e-3); }

// Seconds after which the swing stays within a thousandth of the change.
double settlingSeconds(const Spring& spring) {
    // The decay falls to a thousandth after ln 1000 / (damping × frequency); response 0.45 with
    // damping 0.85 gives about 0.58 seconds.
    return std::log(1000.0) / (std::clamp(spring.dampingFraction, 0.05, 1.0) * angularFrequency(spring));
}

double secondsBetween(ContinuousInstant from, ContinuousInstant to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

void SpringValue::animate(double target, Spring spring, ContinuousInstant now, Duration delay) {
    if (target == to_) return;
    // Must come first, since value() still reads the old target, spring and start.
    from_ = value(now);
    to_ = target;
    spring_ = spring;
    start_ = now + delay;
}

void SpringValue::jump(double value) {
    from_ = value;
    to_ = value;
}

// The step response of a damped spring from 0 towards 1.
double SpringValue::progress(double seconds) const {
    if (seconds <= 0) return 0;
    const double omega = angularFrequency(spring_);
    const double zeta = std::clamp(spring_.dampingFraction, 0.05, 1.0);
    const double decay = std::exp(-zeta * omega * seconds);
    // Full damping needs its own formula, as the damped frequency below would be 0 and is divided
    // by.
    if (zeta >= 1.0) return 1 - decay * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double SpringValue::value(ContinuousInstant now) const {
    // Returning the target itself drops the last thousandth, so a finished change ends exactly on
    // it.
    if (isSettled(now)) return to_;
    return from_ + (to_ - from_) * progress(secondsBetween(start_, now));
}

bool SpringValue::isSettled(ContinuousInstant now) const {
    return from_ == to_ || secondsBetween(start_, now) >= settlingSeconds(spring_);
}

}  // namespace vell
