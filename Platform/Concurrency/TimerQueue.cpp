/*
 * Orders timers in a binary heap of small entries while their jobs wait in slots. place writes an
 * entry and its slot's position together, which lets a cancelled timer be taken out of the middle
 * without a search. Timers added without a deadline join the heap at stamp, and a freed slot
 * returns to the chain with a new generation.
 */
#include "Platform/Concurrency/TimerQueue.h"

#include <stdexcept>

namespace vell::detail {

bool TimerQueue::runsBefore(const Entry& a, const Entry& b) {
    return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
}

TimerId TimerQueue::add(ContinuousInstant deadline, InlineJob&& job) {
    const auto slot = claimSlot(std::move(job), true);
    push(Entry{deadline, nextOrder_++, slot});
    return makeId(slot);
}

void TimerQueue::stamp(ContinuousInstant now) {
    for (const Unstamped& timer : unstamped_) {
        if (timer.slot == kNoSlot) continue;
        slots_[timer.slot].stamped = true;
        push(Entry{now + timer.delay, nextOrder_++, timer.slot});
    }
    unstamped_.clear();
}

void TimerQueue::push(Entry entry) {
    heap_.push_back(entry);
    siftUp(static_cast<std::uint32_t>(heap_.size() - 1));
}

InlineJob TimerQueue::takeDue(ContinuousInstant now) {
    if (heap_.empty() || heap_.front().deadline > now) return {};
    // Copied first, since removeAt puts another entry at the front.
    const auto slot = heap_.front().slot;
    removeAt(0);
    InlineJob job = std::move(slots_[slot].job);
    freeSlot(slot);
    return job;
}

// A new slot is made the first free one: claiming it takes it off the chain like any other, and a job that throws
// as it is made there leaves it on.
std::uint32_t TimerQueue::addSlot() {
    if (slots_.size() == kSlotMask) throw std::length_error("too many timers pending on one run loop");
    // The chain is empty when a slot is added, so the new one ends it.
    slots_.emplace_back().position = kNoSlot;
    firstFreeSlot_ = slotCount_++;
    return firstFreeSlot_;
}

void TimerQueue::removeAt(std::uint32_t position) {
    const auto last = static_cast<std::uint32_t>(heap_.size() - 1);
    if (position != last) {
        // The last entry fills the gap and may come from another branch, so it can belong higher.
        // In a heap of deadlines 1, 10, 2, 11, 12, 3, 4, removing the 11 puts the 4 below the 10,
        // and it must rise.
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
    // Needed even when nothing moved: push leaves it to this line to record a new entry's position
    // in its slot.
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
