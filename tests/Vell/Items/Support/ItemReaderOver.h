#pragma once

#include "Platform/Platform.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/Items/PellisConnection.h"

namespace vell::test {

// The item reader the application would make over the test's platform, with the process's item-service
// connection and `defaults` as the domain its stored seeds are read from.
inline MenuBarItemReader itemReaderOver(Platform& platform, UserDefaults& defaults) {
    return MenuBarItemReader(Bridging(platform.windowServer()), platform.workspace(), Pellis::Connection::shared(),
                             defaults);
}

}  // namespace vell::test
