#pragma once

#include "Vell/Foundation/SpaceInfo.h"

namespace vell {

class WindowServer;

// The Space as the application state keeps it: full screen when the window server gives it type 2. Main thread.
SpaceInfo spaceInfo(WindowServer& windowServer, SpaceID space);

}  // namespace vell
