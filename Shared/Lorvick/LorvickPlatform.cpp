/*
 * Keeps the bound facilities in process-wide atomics, so that threads can fetch them without a
 * lock. A PlatformBinding sets both pointers and clears them when destroyed; the two accessors
 * assert that theirs is set.
 */
#include "Shared/Lorvick/LorvickPlatform.h"

#include <atomic>
#include <cassert>

namespace vell::lorvick {

namespace {

std::atomic<Accessibility*> gAccessibility = nullptr;
std::atomic<Workspace*> gWorkspace = nullptr;
std::atomic<std::uint64_t> gGeneration = 0;

}  // namespace

PlatformBinding::PlatformBinding(Accessibility& accessibility, Workspace& workspace) {
    assert(!gAccessibility.load() && "the accessibility library is already bound to a platform");
    gAccessibility.store(&accessibility);
    gWorkspace.store(&workspace);
    // Raised after both pointers are stored, so a thread that sees the new count also finds the
    // new facilities. The first binding gives 1.
    gGeneration.fetch_add(1);
}

PlatformBinding::~PlatformBinding() {
    gAccessibility.store(nullptr);
    gWorkspace.store(nullptr);
}

Accessibility& platformAccessibility() {
    Accessibility* bound = gAccessibility.load();
    assert(bound && "the accessibility library is not bound to a platform");
    return *bound;
}

Workspace& platformWorkspace() {
    Workspace* bound = gWorkspace.load();
    assert(bound && "the accessibility library is not bound to a platform");
    return *bound;
}

std::uint64_t platformGeneration() { return gGeneration.load(); }

}  // namespace vell::lorvick
