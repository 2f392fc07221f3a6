#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

namespace vell {

class Platform;

// Binds a platform to the process, for as long as it lives, for the code whose shape is static: the
// accessibility library's elements, the item queries, the screen geometry and the cursor helpers. Each
// executable makes one right after its platform, each test its own; one at a time. Asking without a binding, or
// binding a second platform, stops the process with a message saying so, in every build.
class PlatformBinding {
public:
    explicit PlatformBinding(Platform& platform);
    // Ends the binding's scoped objects, newest first, while the platform is still bound; then unbinds it.
    ~PlatformBinding();
    PlatformBinding(const PlatformBinding&) = delete;
    PlatformBinding& operator=(const PlatformBinding&) = delete;

    // The bound platform.
    static Platform& platform();
    // Numbers the bindings from 1; 0 while there is none. Work started under one binding compares it to do
    // nothing under another.
    static std::uint64_t generation();

    // The object of type `Scoped` kept for the bound platform, made (default-constructed) on first use and
    // destroyed when the binding ends: how static code keeps what belongs to one platform (caches, counts), so
    // that every binding starts afresh. Any thread may ask.
    template <class Scoped>
    static Scoped& scoped() {
        return *static_cast<Scoped*>(scopedObject(typeid(Scoped), [] {
            return std::shared_ptr<void>(std::make_shared<Scoped>());
        }));
    }

private:
    using MakeScoped = std::shared_ptr<void> (*)();
    static void* scopedObject(std::type_index type, MakeScoped make);
};

}  // namespace vell
