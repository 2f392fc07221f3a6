/*
 * Both objects come from the current platform binding, so cached values and pending retries belong
 * to that binding.
 */
#include "Vell/Foundation/DisplayCache.h"

#include "Platform/PlatformBinding.h"

namespace vell::ScreenGeometry {

DisplayCache& DisplayCache::shared() { return PlatformBinding::scoped<DisplayCache>(); }

PendingHeightRetries& PendingHeightRetries::shared() { return PlatformBinding::scoped<PendingHeightRetries>(); }

}  // namespace vell::ScreenGeometry
