#pragma once

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Workspace/Workspace.h"

#include <cstdint>

namespace vell::lorvick {

// Binds the library to the platform facilities it calls, the accessibility interface and the workspace (for
// the running applications), for as long as it lives. Like the platform's own accessibility interface they
// are process-wide: each executable makes one binding at start-up, before the first element is made; each
// test makes its own. Every binding starts afresh with a new system-wide element. One binding at a time.
class PlatformBinding {
public:
    PlatformBinding(Accessibility& accessibility, Workspace& workspace);
    ~PlatformBinding();
    PlatformBinding(const PlatformBinding&) = delete;
    PlatformBinding& operator=(const PlatformBinding&) = delete;
};

// The bound facilities; asserts that there is a binding.
Accessibility& platformAccessibility();
Workspace& platformWorkspace();

// Counts bindings, so that what the library made for one binding is made anew for the next.
std::uint64_t platformGeneration();

}  // namespace vell::lorvick
