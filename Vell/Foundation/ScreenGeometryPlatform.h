#pragma once

#include "Platform/Events/Cursor.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"

#include <cstdint>

namespace vell::ScreenGeometry {

// The facilities of the current binding (see ScreenGeometry.h).
struct Platform {
    Screens& screens;
    Cursor& cursor;
    Bridging& bridging;
    Workspace& workspace;
    StatusBar& statusBar;
};

// Asserts that there is a binding.
Platform& platform();
// Counts bindings; 0 while there is none. Background work started under one binding does nothing under
// another.
std::uint64_t currentBinding();

}  // namespace vell::ScreenGeometry
