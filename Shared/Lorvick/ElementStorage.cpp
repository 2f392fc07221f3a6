/*
 * Finds or creates the one storage that all holders of a platform element object share, and counts
 * threads blocked on element locks. The registry has its own mutex, held for lookups, insertions
 * and purges.
 */
#include "Shared/Lorvick/ElementStorage.h"

#include <atomic>
#include <unordered_map>

namespace vell::lorvick::detail {

namespace {

constexpr int kInsertionsBetweenPurges = 256;

std::atomic<std::size_t> gThreadsWaitingForElements = 0;

struct StorageRegistryState {
    std::mutex lock;
    std::unordered_map<const AXPlatformElement*, std::weak_ptr<ElementStorage>> entries;
    int insertionsSinceCleanup = 0;
};

StorageRegistryState& storageRegistry() {
    static StorageRegistryState instance;
    return instance;
}

void purgeLocked(StorageRegistryState& state) {
    std::erase_if(state.entries, [](const auto& entry) { return entry.second.expired(); });
    state.insertionsSinceCleanup = 0;
}

}  // namespace

void ElementLock::lock() {
    // A free lock is taken without counting; only a thread about to block raises the count, and
    // lowers it once it has the lock.
    if (mutex_.try_lock()) return;
    ++gThreadsWaitingForElements;
    mutex_.lock();
    --gThreadsWaitingForElements;
}

std::size_t threadsWaitingForElements() { return gThreadsWaitingForElements.load(); }

StorageRegistration registerStorage(const AXUIElementRef& element) {
    auto candidate = std::make_shared<ElementStorage>();
    candidate->state.element = element;
    StorageRegistryState& state = storageRegistry();
    std::lock_guard lock(state.lock);
    std::weak_ptr<ElementStorage>& entry = state.entries[element.get()];
    if (auto living = entry.lock()) return {std::move(living), false};
    entry = candidate;
    // Purging must follow the assignment: until then the new entry is expired and would be erased
    // while `entry` still refers to it.
    if (++state.insertionsSinceCleanup >= kInsertionsBetweenPurges) purgeLocked(state);
    return {std::move(candidate), true};
}

std::size_t registeredStorageCount() {
    StorageRegistryState& state = storageRegistry();
    std::lock_guard lock(state.lock);
    return state.entries.size();
}

}  // namespace vell::lorvick::detail
