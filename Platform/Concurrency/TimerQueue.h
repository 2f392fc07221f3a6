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
    // A loop keeps two queues and tells by an identifier which one issued it: a tagged queue's identifiers have
    // the top bit set, an untagged one's never.
    explicit TimerQueue(bool tagged = false) : tag_(tagged ? kTagBit : 0) {}
    static bool isTagged(TimerId timer) { return (timer & kTagBit) != 0; }

    // The job is taken over: a loop hands it on from its own sink, with no move in between.
    TimerId add(ContinuousInstant deadline, Job&& job);

    // A timer whose delay counts from the next stamp() rather than from a clock read now: a loop stamps the timers
    // its job added once the job ends, with one clock read for all of them. Until then it has no deadline.
    TimerId addUnstamped(Duration delay, Job&& job);
    // Gives every unstamped timer its deadline: `now` plus its delay.
    void stamp(ContinuousInstant now);
    bool hasUnstamped() const { return !unstamped_.empty(); }

    // Takes the timer out and hands back its job; an empty job when the timer already ran, was cancelled, or was
    // never issued by this queue. `movedEarliest` tells whether the earliest deadline may have changed.
    Job remove(TimerId timer, bool& movedEarliest);

    // Takes the earliest timer out when it is due at `now`.
    std::optional<Job> takeDue(ContinuousInstant now);

    std::optional<ContinuousInstant> earliestDeadline() const {
        if (heap_.empty()) return std::nullopt;
        return heap_.front().deadline;
    }

private:
    static constexpr TimerId kTagBit = TimerId{1} << 63;

    struct Entry {
        ContinuousInstant deadline;
        std::uint64_t order;  // breaks ties between equal deadlines: first added, first run
        std::uint32_t slot;
    };
    struct Unstamped {
        Duration delay;
        std::uint64_t order;
        std::uint32_t slot;
    };
    struct Slot {
        Job job;
        std::uint64_t generation = 0;  // moves on whenever the slot is freed, so an old identifier no longer matches
        std::uint32_t position = 0;    // in the heap, or among the unstamped, while the slot holds a timer
        bool queued = false;
        bool stamped = false;
    };

    static bool runsBefore(const Entry& a, const Entry& b);
    TimerId makeId(std::uint32_t slot) const;
    std::uint32_t claimSlot(Job&& job, bool stamped);
    void push(Entry entry);
    void removeUnstampedAt(std::uint32_t position);
    Job release(std::uint32_t slot);
    void removeAt(std::uint32_t position);
    void place(std::uint32_t position, Entry entry);
    void siftUp(std::uint32_t position);
    void siftDown(std::uint32_t position);

    std::vector<Entry> heap_;
    std::vector<Unstamped> unstamped_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint64_t nextOrder_ = 0;
    TimerId tag_;
};

}  // namespace vell::detail
