#pragma once

#include "Vell/Foundation/DisplayCache.h"
#include "Vell/Foundation/ScreenGeometry.h"

#include <mutex>

namespace vell::test {

// Puts a frame of the application menus in the display's cache, where it stays until the frontmost application
// changes.
inline void plantMenuFrame(DisplayID display, Rect frame) {
    ScreenGeometry::resetMenuFrameCacheIfFrontmostChanged();
    ScreenGeometry::DisplayCache& cache = ScreenGeometry::DisplayCache::shared();
    const std::lock_guard lock(cache.lock);
    cache.menuFrames[display] = frame;
}

}  // namespace vell::test
