#include "Platform/PlatformBinding.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace vell {

namespace {

struct Binding {
    std::mutex mutex;
    Platform* platform = nullptr;
    std::uint64_t generation = 0;  // of the current binding; 0 while there is none
    std::uint64_t bindings = 0;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> scoped;  // in the order they were made
    // Held while a scoped object is made, so that two threads cannot make one each; recursive, as making one
    // may ask for another.
    std::recursive_mutex making;
};

Binding& binding() {
    static Binding instance;
    return instance;
}

[[noreturn]] void stop(const char* message) {
    std::fprintf(stderr, "Vell: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

Binding& boundLocked() {
    if (!binding().platform) {
        stop("no platform is bound: make the platform and a PlatformBinding of it first (in main, or in the test)");
    }
    return binding();
}

void* findScoped(std::type_index type) {
    std::lock_guard lock(binding().mutex);
    for (const auto& [made, object] : boundLocked().scoped) {
        if (made == type) return object.get();
    }
    return nullptr;
}

}  // namespace

PlatformBinding::PlatformBinding(Platform& platform) {
    std::lock_guard lock(binding().mutex);
    if (binding().platform) stop("a platform is already bound: end the first binding before making another");
    binding().platform = &platform;
    binding().generation = ++binding().bindings;
}

PlatformBinding::~PlatformBinding() {
    std::unique_lock lock(binding().mutex);
    while (!binding().scoped.empty()) {
        std::shared_ptr<void> newest = std::move(binding().scoped.back().second);
        binding().scoped.pop_back();
        lock.unlock();
        newest.reset();  // its destructor may still use the platform
        lock.lock();
    }
    binding().platform = nullptr;
    binding().generation = 0;
}

Platform& PlatformBinding::platform() {
    std::lock_guard lock(binding().mutex);
    return *boundLocked().platform;
}

std::uint64_t PlatformBinding::generation() {
    std::lock_guard lock(binding().mutex);
    return binding().generation;
}

void* PlatformBinding::scopedObject(std::type_index type, MakeScoped make) {
    if (void* found = findScoped(type)) return found;
    std::lock_guard making(binding().making);
    if (void* found = findScoped(type)) return found;
    std::shared_ptr<void> made = make();
    std::lock_guard lock(binding().mutex);
    boundLocked().scoped.emplace_back(type, made);
    return made.get();
}

}  // namespace vell
