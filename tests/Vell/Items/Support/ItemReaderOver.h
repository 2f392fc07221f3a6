#pragma once

#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/PellisConnection.h"

namespace vell::test {

// The item reader the application would make over the test's platform, asking the test's `itemService` for the
// owners of windows, with `defaults` as the domain its stored seeds are read from.
inline MenuBarItemReader itemReaderOver(Platform& platform, Pellis::Connection& itemService, UserDefaults& defaults) {
    return MenuBarItemReader(Bridging(platform.windowServer()), platform.workspace(), itemService, defaults);
}

}  // namespace vell::test
