#include "Platform/Concurrency/TimerQueue.h"

#include <stdexcept>

namespace vell::detail {

namespace {

// An identifier is the slot number plus one (so never zero) in its low bits, the slot's generation above, and the
// queue's tag on top: 16 million timers pending on one loop, and half a trillion reuses of a slot before an
// identifier can come back.
constexpr unsigned kSlotBits = 24;
constexpr unsigned kGenerationBits = 39;
constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;
constexpr std::uint64_t kGenerationMask = (std::uint64_t{1} << kGenerationBits) - 1;

}  // namespace

TimerId TimerQueue::makeId(std::uint32_t slot) const {
    return tag_ | (slots_[slot].generation << kSlotBits) | (std::uint64_t{slot} + 1);
}

bool TimerQueue::runsBefore(const Entry& a, const Entry& b) {
    return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
}

TimerId TimerQueue::add(ContinuousInstant deadline, Job&& job) {
    const auto slot = claimSlot(std::move(job), true);
    push(Entry{deadline, nextOrder_++, slot});
    return makeId(slot);
}

TimerId TimerQueue::addUnstamped(Duration delay, Job&& job) {
    const auto slot = claimSlot(std::move(job), false);
    slots_[slot].position = static_cast<std::uint32_t>(unstamped_.size());
    unstamped_.push_back(Unstamped{delay, nextOrder_++, slot});
    return makeId(slot);
}

void TimerQueue::stamp(ContinuousInstant now) {
    for (const Unstamped& timer : unstamped_) {
        slots_[timer.slot].stamped = true;
        push(Entry{now + timer.delay, timer.order, timer.slot});
    }
    unstamped_.clear();
}

void TimerQueue::push(Entry entry) {
    heap_.push_back(entry);
    siftUp(static_cast<std::uint32_t>(heap_.size() - 1));
}

Job TimerQueue::remove(TimerId timer, bool& movedEarliest) {
    movedEarliest = false;
    if ((timer & kTagBit) != tag_) return {};
    const auto slotField = timer & kSlotMask;
    if (slotField == 0 || slotField > slots_.size()) return {};
    const auto slot = static_cast<std::uint32_t>(slotField - 1);
    const auto& held = slots_[slot];
    if (!held.queued || held.generation != ((timer >> kSlotBits) & kGenerationMask)) return {};
    if (held.stamped) {
        movedEarliest = held.position == 0;
        removeAt(held.position);
    } else {
        removeUnstampedAt(held.position);
    }
    return release(slot);
}

std::optional<Job> TimerQueue::takeDue(ContinuousInstant now) {
    if (heap_.empty() || heap_.front().deadline > now) return std::nullopt;
    const auto slot = heap_.front().slot;
    removeAt(0);
    return release(slot);
}

std::uint32_t TimerQueue::claimSlot(Job&& job, bool stamped) {
    std::uint32_t slot = 0;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slots_.size() == kSlotMask) throw std::length_error("too many timers pending on one run loop");
        slots_.emplace_back();
        slot = static_cast<std::uint32_t>(slots_.size() - 1);
    }
    auto& held = slots_[slot];
    held.job.swap(job);  // a free slot's job is empty
    held.queued = true;
    held.stamped = stamped;
    return slot;
}

// Order among the unstamped does not matter: each carries its own tie-break for when it is stamped.
void TimerQueue::removeUnstampedAt(std::uint32_t position) {
    if (position + 1 != unstamped_.size()) {
        unstamped_[position] = unstamped_.back();
        slots_[unstamped_[position].slot].position = position;
    }
    unstamped_.pop_back();
}

Job TimerQueue::release(std::uint32_t slot) {
    auto& held = slots_[slot];
    Job job = std::move(held.job);
    held.job = nullptr;
    held.queued = false;
    held.generation = (held.generation + 1) & kGenerationMask;
    freeSlots_.push_back(slot);
    return job;
}

void TimerQueue::removeAt(std::uint32_t position) {
    const auto last = static_cast<std::uint32_t>(heap_.size() - 1);
    if (position != last) {
        const bool movesUp = runsBefore(heap_[last], heap_[position]);
        place(position, heap_[last]);
        heap_.pop_back();
        if (movesUp) {
            siftUp(position);
        } else {
            siftDown(position);
        }
        return;
    }
    heap_.pop_back();
}

void TimerQueue::place(std::uint32_t position, Entry entry) {
    heap_[position] = entry;
    slots_[entry.slot].position = position;
}

void TimerQueue::siftUp(std::uint32_t position) {
    const Entry moving = heap_[position];
    while (position > 0) {
        const auto parent = (position - 1) / 2;
        if (!runsBefore(moving, heap_[parent])) break;
        place(position, heap_[parent]);
        position = parent;
    }
    place(position, moving);
}

void TimerQueue::siftDown(std::uint32_t position) {
    const Entry moving = heap_[position];
    const auto size = static_cast<std::uint32_t>(heap_.size());
    for (;;) {
        auto child = 2 * position + 1;
        if (child >= size) break;
        if (child + 1 < size && runsBefore(heap_[child + 1], heap_[child])) ++child;
        if (!runsBefore(heap_[child], moving)) break;
        place(position, heap_[child]);
        position = child;
    }
    place(position, moving);
}

}  // namespace vell::detail
