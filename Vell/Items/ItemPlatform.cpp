/*
 * Keeps the one process-wide platform the item model reads: a PlatformBinding fills the slot when
 * made and empties it when destroyed, and platform() hands out what it holds.
 */
#include "Vell/Items/ItemPlatform.h"

#include <cassert>
#include <memory>
#include <mutex>

namespace vell::Items {

namespace {

struct Binding {
    std::mutex lock;
    std::unique_ptr<Platform> platform;
};

Binding& binding() {
    static Binding instance;
    return instance;
}

}  // namespace

PlatformBinding::PlatformBinding(Bridging& bridging, Workspace& workspace) {
    std::lock_guard lock(binding().lock);
    assert(!binding().platform && "the item model is already bound to a platform");
    binding().platform = std::make_unique<Platform>(Platform{bridging, workspace});
}

PlatformBinding::~PlatformBinding() {
    std::lock_guard lock(binding().lock);
    binding().platform.reset();
}

Platform& platform() {
    std::lock_guard lock(binding().lock);
    assert(binding().platform && "the item model is not bound to a platform");
    // The lock ends with this call, so the binding must outlive every use of the reference.
    return *binding().platform;
}

}  // namespace vell::Items
