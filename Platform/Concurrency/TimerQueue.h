#pragma once

#include "Platform/Concurrency/Executor.h"
#include "Platform/Concurrency/InlineJob.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vell::detail {

// A run loop's timers: earliest deadline first, timers with the same deadline in the order they were added.
// Adding, cancelling and taking the earliest allocate nothing once the queue has grown to its working size: each
// job waits inside its timer's slot, and freed slots are chained for reuse.
// Not thread-safe: its loop guards it.
class TimerQueue {
public:
    // A loop keeps two queues and tells by an identifier which one issued it: a tagged queue's identifiers have
    // the top bit set, an untagged one's never.
    explicit TimerQueue(bool tagged = false) : tag_(tagged ? kTagBit : 0) {}
    static bool isTagged(TimerId timer) { return (timer & kTagBit) != 0; }

    TimerId add(ContinuousInstant deadline, InlineJob&& job);

    // A timer whose delay counts from the next stamp() rather than from a clock read now: a loop stamps the timers
    // its job added once the job ends, with one clock read for all of them. Until then it has no deadline.
    // The job is made in its slot.
    template <class F>
    TimerId addUnstamped(Duration delay, F&& job) {
        const auto slot = claimSlot(std::forward<F>(job), false);
        slots_[slot].position = static_cast<std::uint32_t>(unstamped_.size());
        unstamped_.push_back(Unstamped{delay, slot});
        return makeId(slot);
    }
    // Gives every unstamped timer its deadline, `now` plus its delay, and its place among equal deadlines, in the
    // order they were added.
    void stamp(ContinuousInstant now);

    // Takes the timer out; false when it already ran, was cancelled, or was never issued by this queue. A job whose
    // destruction runs code is handed back in `cancelled`, for the caller to destroy once it is done with the queue
    // (its captures may reach the loop); one of plain bytes is dropped here. `movedEarliest` tells whether the
    // earliest deadline may have changed.
    bool remove(TimerId timer, bool& movedEarliest, InlineJob& cancelled) {
        movedEarliest = false;
        const auto slot = pendingSlot(timer);
        if (slot == kNoSlot) return false;
        auto& held = slots_[slot];
        if (held.stamped) {
            movedEarliest = held.position == 0;
            removeAt(held.position);
        } else {
            removeUnstampedAt(held.position);
        }
        if (held.job.runsCodeWhenDestroyed()) {
            cancelled = std::move(held.job);
        } else {
            held.job.reset();
        }
        freeSlot(slot);
        return true;
    }

    // Takes the earliest timer out when it is due at `now` and hands back its job; an empty job when none is due.
    InlineJob takeDue(ContinuousInstant now);

    std::optional<ContinuousInstant> earliestDeadline() const {
        if (heap_.empty()) return std::nullopt;
        return heap_.front().deadline;
    }

private:
    static constexpr TimerId kTagBit = TimerId{1} << 63;
    // An identifier is the slot number plus one (so never zero) in its low bits, the slot's generation above, and
    // the queue's tag on top: 16 million timers pending on one loop, and half a trillion reuses of a slot before an
    // identifier can come back.
    static constexpr unsigned kSlotBits = 24;
    static constexpr unsigned kGenerationBits = 39;
    static constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;
    static constexpr std::uint64_t kGenerationMask = (std::uint64_t{1} << kGenerationBits) - 1;
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    struct Entry {
        ContinuousInstant deadline;
        std::uint64_t order;  // breaks ties between equal deadlines: first added, first run
        std::uint32_t slot;
    };
    // In the order added; a cancelled one leaves its place empty (kNoSlot) until the stamp, or is dropped when last.
    struct Unstamped {
        Duration delay;
        std::uint32_t slot;
    };
    struct Slot {
        InlineJob job;
        std::uint64_t generation = 0;  // moves on whenever the slot is freed, so an old identifier no longer matches
        // In the heap, or among the unstamped, while the slot holds a timer; the next free slot while it is free.
        std::uint32_t position = 0;
        bool queued = false;
        bool stamped = false;
    };

    TimerId makeId(std::uint32_t slot) const {
        return tag_ | (slots_[slot].generation << kSlotBits) | (std::uint64_t{slot} + 1);
    }

    // The slot of a timer of this queue still pending, or kNoSlot.
    std::uint32_t pendingSlot(TimerId timer) const {
        if ((timer & kTagBit) != tag_) return kNoSlot;
        const auto slotField = timer & kSlotMask;
        if (slotField == 0 || slotField > slotCount_) return kNoSlot;
        const auto slot = static_cast<std::uint32_t>(slotField - 1);
        const auto& held = slots_[slot];
        if (!held.queued || held.generation != ((timer >> kSlotBits) & kGenerationMask)) return kNoSlot;
        return slot;
    }

    // A job that throws as it is made leaves the slot free.
    template <class F>
    std::uint32_t claimSlot(F&& job, bool stamped) {
        const auto slot = firstFreeSlot_ != kNoSlot ? firstFreeSlot_ : addSlot();
        auto& held = slots_[slot];
        held.job.emplace(std::forward<F>(job));
        firstFreeSlot_ = held.position;
        held.queued = true;
        held.stamped = stamped;
        return slot;
    }

    // Its job already taken out or dropped.
    void freeSlot(std::uint32_t slot) {
        auto& held = slots_[slot];
        held.queued = false;
        held.generation = (held.generation + 1) & kGenerationMask;
        held.position = firstFreeSlot_;
        firstFreeSlot_ = slot;
    }

    void removeUnstampedAt(std::uint32_t position) {
        if (position + 1 == unstamped_.size()) {
            unstamped_.pop_back();
        } else {
            unstamped_[position].slot = kNoSlot;
        }
    }

    static bool runsBefore(const Entry& a, const Entry& b);
    std::uint32_t addSlot();
    void push(Entry entry);
    void removeAt(std::uint32_t position);
    void place(std::uint32_t position, Entry entry);
    void siftUp(std::uint32_t position);
    void siftDown(std::uint32_t position);

    std::vector<Entry> heap_;
    std::vector<Unstamped> unstamped_;
    std::vector<Slot> slots_;
    std::uint32_t slotCount_ = 0;  // slots_.size(), kept apart for the identifiers' check
    std::uint32_t firstFreeSlot_ = kNoSlot;
    std::uint64_t nextOrder_ = 0;
    TimerId tag_;
};

}  // namespace vell::detail
