#include "Vell/Foundation/DisplayCache.h"

namespace vell::ScreenGeometry {

DisplayCache& DisplayCache::shared() {
    static DisplayCache instance;
    return instance;
}

PendingHeightRetries& PendingHeightRetries::shared() {
    static PendingHeightRetries instance;
    return instance;
}

}  // namespace vell::ScreenGeometry
