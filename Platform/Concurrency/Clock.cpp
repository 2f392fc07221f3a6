#include "Platform/Concurrency/Clock.h"

#include <atomic>
#include <ctime>

namespace vell {

namespace detail {
constinit std::atomic<bool> gVirtualTimeOn{false};
}  // namespace detail

namespace {

Duration readClock(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// One object for the process: a reader never holds a pointer to anything a test could destroy.
class ProcessTimeSource final : public TimeSource {
public:
    // CLOCK_BOOTTIME keeps counting while the machine sleeps, unlike CLOCK_MONOTONIC.
    ContinuousInstant continuousNow() const override {
        if (isVirtual()) return ContinuousInstant(Duration(virtualContinuous_.load(std::memory_order_acquire)));
        return ContinuousInstant(readClock(CLOCK_BOOTTIME));
    }
    WallInstant wallNow() const override {
        const auto since = isVirtual() ? Duration(virtualWall_.load(std::memory_order_acquire)) : readClock(CLOCK_REALTIME);
        return WallInstant(std::chrono::duration_cast<WallInstant::duration>(since));
    }
    bool isVirtual() const override { return virtualTimeIsOn(); }

    void setVirtual(ContinuousInstant continuous, WallInstant wall) {
        virtualContinuous_.store(continuous.time_since_epoch().count(), std::memory_order_release);
        virtualWall_.store(std::chrono::duration_cast<Duration>(wall.time_since_epoch()).count(),
                           std::memory_order_release);
        detail::gVirtualTimeOn.store(true, std::memory_order_release);
    }
    void leaveVirtual() { detail::gVirtualTimeOn.store(false, std::memory_order_release); }

private:
    std::atomic<Duration::rep> virtualContinuous_{0};
    std::atomic<Duration::rep> virtualWall_{0};
};

// Constant-initialised and never destroyed: a thread that outlives main (a loop still posting, a service's reader)
// or a static initialiser elsewhere still reads a whole object.
union ProcessTimeSourceStorage {
    constexpr ProcessTimeSourceStorage() : source() {}
    ~ProcessTimeSourceStorage() {}
    ProcessTimeSource source;
};
constinit ProcessTimeSourceStorage gTimeSource;

}  // namespace

const TimeSource& currentTimeSource() { return gTimeSource.source; }

namespace detail {
void setVirtualTime(ContinuousInstant continuous, WallInstant wall) { gTimeSource.source.setVirtual(continuous, wall); }
void leaveVirtualTime() { gTimeSource.source.leaveVirtual(); }
}  // namespace detail

ContinuousClock::time_point ContinuousClock::now() { return currentTimeSource().continuousNow(); }

WallClock::time_point WallClock::now() { return currentTimeSource().wallNow(); }

}  // namespace vell
