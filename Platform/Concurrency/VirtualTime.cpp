/*
 * Puts the process on clocks that the test moves, and waits for work to settle around the moves.
 * advance steps from one deadline to the next: moveTo sets the clocks and tells the participants,
 * then settle runs the calling thread's loop and polls until the others are idle. Destroying the
 * object leaves virtual time.
 */
#include "Platform/Concurrency/VirtualTime.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TimeParticipant.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace vell {

namespace {

// Work on other threads normally settles in microseconds; this only turns a hung test into a clear failure.
constexpr auto kSettleLimit = std::chrono::seconds(30);
constexpr auto kSettlePoll = std::chrono::microseconds(50);

std::optional<ContinuousInstant> earliestDeadlineEverywhere() {
    std::optional<ContinuousInstant> earliest;
    detail::forEachTimeParticipant([&](detail::TimeParticipant& participant) {
        const auto deadline = participant.earliestDeadline();
        if (deadline && (!earliest || *deadline < *earliest)) earliest = deadline;
    });
    return earliest;
}

// The participants not idle now, or what kept the look from settling when each one is.
std::string busyParticipants() {
    const auto now = currentTimeSource().continuousNow();
    std::string names;
    detail::forEachTimeParticipant([&](detail::TimeParticipant& participant) {
        if (participant.isIdle(now)) return;
        names += (names.empty() ? "" : ", ") + participant.participantName();
    });
    return names.empty() ? "none, but work kept being posted" : names;
}

}  // namespace

VirtualTime::VirtualTime(WallInstant wallStart) {
    detail::setVirtualTime(ContinuousInstant(std::chrono::hours(1)), wallStart);
}

VirtualTime::~VirtualTime() { detail::leaveVirtualTime(); }

WallInstant VirtualTime::defaultWallStart() {
    using namespace std::chrono;
    return sys_days(year(2026) / January / 1);
}

ContinuousInstant VirtualTime::continuousNow() const { return currentTimeSource().continuousNow(); }

WallInstant VirtualTime::wallNow() const { return currentTimeSource().wallNow(); }

void VirtualTime::setWallTime(WallInstant wall) {
    std::lock_guard lock(mutex_);
    detail::setVirtualTime(continuousNow(), wall);
}

void VirtualTime::advance(Duration duration) {
    const auto target = continuousNow() + duration;
    settle();
    // The earliest deadline is looked up afresh after each step, since the work just run may have
    // added or cancelled timers. With timers due in 10 and 30 ms and an advance of 20, time stops
    // at 10, then at 20, and the second timer stays pending.
    for (auto next = earliestDeadlineEverywhere(); next && *next <= target; next = earliestDeadlineEverywhere()) {
        // A deadline already past must not turn the clock back.
        moveTo(std::max(*next, continuousNow()));
        settle();
    }
    moveTo(target);
    settle();
}

void VirtualTime::runUntilIdle() { settle(); }

void VirtualTime::moveTo(ContinuousInstant instant) {
    {
        std::lock_guard lock(mutex_);
        const auto continuous = continuousNow();
        detail::setVirtualTime(instant, wallNow() + std::chrono::duration_cast<WallInstant::duration>(instant - continuous));
    }
    // Called with mutex_ released, because a job run from here may set the wall time, which locks
    // it again.
    detail::forEachTimeParticipant([](detail::TimeParticipant& participant) { participant.timeAdvanced(); });
}

bool VirtualTime::allIdle() const {
    const auto now = continuousNow();
    bool idle = true;
    detail::forEachTimeParticipant([&](detail::TimeParticipant& participant) { idle = idle && participant.isIdle(now); });
    return idle;
}

void VirtualTime::settle() {
    // Measured on the real clock, as the virtual one stands still while this waits.
    const auto giveUp = std::chrono::steady_clock::now() + kSettleLimit;
    for (;;) {
        if (auto* loop = RunLoop::current()) loop->runUntilIdle();
        // Read before the idle check: a participant found idle may then be handed a job by one
        // looked at later, which is idle itself by its turn. All would seem idle, but the count
        // has moved and the loop looks again.
        const auto generation = detail::workGeneration();
        if (allIdle() && detail::workGeneration() == generation) return;
        if (std::chrono::steady_clock::now() > giveUp) {
            throw std::runtime_error("VirtualTime: work on other threads did not settle; still busy: " + busyParticipants());
        }
        std::this_thread::sleep_for(kSettlePoll);
    }
}

}  // namespace vell
