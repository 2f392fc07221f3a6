#pragma once

#include "Platform/Concurrency/Clock.h"

#include <optional>
#include <string>

namespace vell::detail {

// An executor that virtual time must drive and wait for: it owns timers or runs work on its own threads.
class TimeParticipant {
public:
    TimeParticipant() = default;
    virtual ~TimeParticipant() = default;
    TimeParticipant(const TimeParticipant&) = delete;
    TimeParticipant& operator=(const TimeParticipant&) = delete;

    // Nothing queued, running (other than on the calling thread) or due at `now`.
    virtual bool isIdle(ContinuousInstant now) const = 0;
    virtual std::optional<ContinuousInstant> earliestDeadline() const = 0;
    // Time has moved: run what became due.
    virtual void timeAdvanced() = 0;
    // Who this is, for the message of a test whose work never settles.
    virtual std::string participantName() const = 0;

protected:
    // Derived classes join once fully built and leave before they start tearing down, so virtual time
    // never calls into a half-made or half-destroyed object.
    void joinVirtualTime();
    void leaveVirtualTime();
};

}  // namespace vell::detail

#include <cstdint>
#include <functional>

namespace vell::detail {

// Counts every job handed to any executor, so virtual time can tell that nothing moved between two looks.
void noteWorkPosted();
std::uint64_t workGeneration();

void forEachTimeParticipant(const std::function<void(TimeParticipant&)>& body);

}  // namespace vell::detail
