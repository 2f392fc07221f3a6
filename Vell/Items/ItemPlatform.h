#pragma once

#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"

namespace vell::Items {

// The facilities the item model reads: the window server and the running applications.
struct Platform {
    Bridging& bridging;
    Workspace& workspace;
};

// Asserts that there is a binding.
Platform& platform();

// Binds the item model to the platform for as long as it lives. The application makes one at start-up; each
// test makes its own. One binding at a time.
class PlatformBinding {
public:
    PlatformBinding(Bridging& bridging, Workspace& workspace);
    ~PlatformBinding();
    PlatformBinding(const PlatformBinding&) = delete;
    PlatformBinding& operator=(const PlatformBinding&) = delete;
};

}  // namespace vell::Items
