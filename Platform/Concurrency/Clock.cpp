#include "Platform/Concurrency/Clock.h"

#include <atomic>
#include <ctime>

namespace vell {

namespace {

Duration readClock(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

class RealTimeSource final : public TimeSource {
public:
    // CLOCK_BOOTTIME keeps counting while the machine sleeps, unlike CLOCK_MONOTONIC.
    ContinuousInstant continuousNow() const override { return ContinuousInstant(readClock(CLOCK_BOOTTIME)); }
    WallInstant wallNow() const override {
        return WallInstant(std::chrono::duration_cast<WallInstant::duration>(readClock(CLOCK_REALTIME)));
    }
    bool isVirtual() const override { return false; }
};

const RealTimeSource kRealTime;
std::atomic<const TimeSource*> gSource{&kRealTime};

}  // namespace

const TimeSource& currentTimeSource() { return *gSource.load(std::memory_order_acquire); }

namespace detail {
void installTimeSource(const TimeSource* source) {
    gSource.store(source ? source : &kRealTime, std::memory_order_release);
}
}  // namespace detail

ContinuousClock::time_point ContinuousClock::now() { return currentTimeSource().continuousNow(); }

WallClock::time_point WallClock::now() { return currentTimeSource().wallNow(); }

}  // namespace vell
