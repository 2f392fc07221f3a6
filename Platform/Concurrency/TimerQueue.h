#pragma once

#include "Platform/Concurrency/Executor.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vell::detail {

// A run loop's timers: earliest deadline first, timers with the same deadline in the order they were added.
// Adding, cancelling and taking the earliest allocate nothing once the queue has grown to its working size.
// Not thread-safe: its loop guards it.
class TimerQueue {
public:
    TimerId add(ContinuousInstant deadline, Job job);

    // Takes the timer out and hands back its job; an empty job when the timer already ran, was cancelled, or was
    // never issued by this queue.
    Job remove(TimerId timer);

    // Takes the earliest timer out when it is due at `now`.
    std::optional<Job> takeDue(ContinuousInstant now);

    std::optional<ContinuousInstant> earliestDeadline() const;

private:
    struct Entry {
        ContinuousInstant deadline;
        std::uint64_t order;  // breaks ties between equal deadlines: first added, first run
        std::uint32_t slot;
    };
    struct Slot {
        Job job;
        std::uint64_t generation = 0;  // moves on whenever the slot is freed, so an old identifier no longer matches
        std::uint32_t position = 0;    // in the heap, while the slot holds a timer
        bool queued = false;
    };

    static bool runsBefore(const Entry& a, const Entry& b);
    std::uint32_t claimSlot();
    Job release(std::uint32_t slot);
    void removeAt(std::uint32_t position);
    void place(std::uint32_t position, Entry entry);
    void siftUp(std::uint32_t position);
    void siftDown(std::uint32_t position);

    std::vector<Entry> heap_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace vell::detail
