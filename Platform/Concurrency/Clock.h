#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vell {

using Duration = std::chrono::nanoseconds;

// Converts a time interval given in seconds (as settings and records store them) to a Duration.
constexpr Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// Monotonic time that keeps counting while the machine sleeps.
struct ContinuousClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = Duration;
    using time_point = std::chrono::time_point<ContinuousClock, Duration>;
    static constexpr bool is_steady = true;
    static time_point now();
};

// Calendar time. Its time points are the standard library's system-clock ones so they format as dates.
struct WallClock {
    using time_point = std::chrono::system_clock::time_point;
    static time_point now();
};

using ContinuousInstant = ContinuousClock::time_point;
using WallInstant = WallClock::time_point;

// Where every time read of the process comes from: the real clocks, or virtual time in tests.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual ContinuousInstant continuousNow() const = 0;
    virtual WallInstant wallNow() const = 0;
    virtual bool isVirtual() const = 0;
};

// The source in force for the process; real unless a VirtualTime is alive. It lives as long as the process,
// so a thread may read it while a test's virtual time is being torn down.
const TimeSource& currentTimeSource();

namespace detail {
// The process source's switch to virtual time, apart from it so that the loops' every post looks without a call.
extern constinit std::atomic<bool> gVirtualTimeOn;
}  // namespace detail

// Whether virtual time is on: currentTimeSource().isVirtual(), for the paths that run at every post.
inline bool virtualTimeIsOn() { return detail::gVirtualTimeOn.load(std::memory_order_acquire); }

namespace detail {
// Switch every clock read of the process to the given virtual instants, move them, or return to real time.
void setVirtualTime(ContinuousInstant continuous, WallInstant wall);
void leaveVirtualTime();
}

}  // namespace vell
