#include "Platform/Concurrency/TimerQueue.h"

#include <stdexcept>

namespace vell::detail {

namespace {

// An identifier is the slot number plus one (so never zero) in its low bits, and the slot's generation above:
// 16 million timers pending on one loop, and a trillion reuses of a slot before an identifier can come back.
constexpr unsigned kSlotBits = 24;
constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kSlotBits) - 1;
constexpr std::uint64_t kGenerationMask = ~std::uint64_t{0} >> kSlotBits;

TimerId makeId(std::uint32_t slot, std::uint64_t generation) {
    return (generation << kSlotBits) | (std::uint64_t{slot} + 1);
}

}  // namespace

bool TimerQueue::runsBefore(const Entry& a, const Entry& b) {
    return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
}

TimerId TimerQueue::add(ContinuousInstant deadline, Job job) {
    const auto slot = claimSlot();
    auto& held = slots_[slot];
    held.job = std::move(job);
    held.queued = true;
    heap_.push_back(Entry{deadline, nextOrder_++, slot});
    held.position = static_cast<std::uint32_t>(heap_.size() - 1);
    siftUp(held.position);
    return makeId(slot, held.generation);
}

Job TimerQueue::remove(TimerId timer) {
    const auto slotField = timer & kSlotMask;
    if (slotField == 0 || slotField > slots_.size()) return {};
    const auto slot = static_cast<std::uint32_t>(slotField - 1);
    const auto& held = slots_[slot];
    if (!held.queued || held.generation != (timer >> kSlotBits)) return {};
    removeAt(held.position);
    return release(slot);
}

std::optional<Job> TimerQueue::takeDue(ContinuousInstant now) {
    if (heap_.empty() || heap_.front().deadline > now) return std::nullopt;
    const auto slot = heap_.front().slot;
    removeAt(0);
    return release(slot);
}

std::optional<ContinuousInstant> TimerQueue::earliestDeadline() const {
    if (heap_.empty()) return std::nullopt;
    return heap_.front().deadline;
}

std::uint32_t TimerQueue::claimSlot() {
    if (!freeSlots_.empty()) {
        const auto slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    if (slots_.size() == kSlotMask) throw std::length_error("too many timers pending on one run loop");
    slots_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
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
