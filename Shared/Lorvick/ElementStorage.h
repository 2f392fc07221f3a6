#pragma once

#include "Platform/Accessibility/AXObject.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace vell::lorvick::detail {

// What all UIElement objects made from one platform element object share.
struct RawElementState {
    AXUIElementRef element;
    // The last time-out applied to the element successfully, in seconds; 0 until one is.
    float messagingTimeout = 0;
};

// An element's lock. It counts the threads kept waiting for it by another holder, so that a test can tell when a
// call has queued behind another on the same element.
class ElementLock {
public:
    void lock();
    void unlock() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// The threads now waiting for an element's lock that another thread holds.
std::size_t threadsWaitingForElements();

// The state of one platform element behind its lock, which is held around every platform call on the element
// and every use of the state, and for nothing else.
struct ElementStorage {
    ElementLock lock;
    RawElementState state;
};

// Runs `body` with the locks of both storages held: one lock when they are the same storage, otherwise both,
// the lower address first, so that two threads doing the same with a pair in opposite order cannot deadlock.
template <class Body>
decltype(auto) withBothLocked(ElementStorage& first, ElementStorage& second, Body&& body) {
    if (&first == &second) {
        std::lock_guard lock(first.lock);
        return body();
    }
    ElementStorage& lower = std::less<ElementStorage*>()(&first, &second) ? first : second;
    ElementStorage& higher = &lower == &first ? second : first;
    std::lock_guard lowerLock(lower.lock);
    std::lock_guard higherLock(higher.lock);
    return body();
}

// The process-wide registry of storages, by the identity of the platform element object. It holds storages
// weakly: a storage lives as long as some UIElement holds it.
struct StorageRegistration {
    std::shared_ptr<ElementStorage> storage;
    bool isNew = false;
};
// The storage of the element object: the living one registered for it, or a new one. Every 256 new entries,
// the entries whose storages are gone are dropped.
StorageRegistration registerStorage(const AXUIElementRef& element);
// How many entries the registry holds, living or not.
std::size_t registeredStorageCount();

}  // namespace vell::lorvick::detail
