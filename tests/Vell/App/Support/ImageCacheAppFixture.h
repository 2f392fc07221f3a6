#pragma once

#include "tests/Vell/App/AppStateFixture.h"
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include <memory>

namespace vell::test {

// The application state as the image cache's tests build on it: its image cache and its managers.
class ImageCacheAppStateTest : public AppStateTest {
protected:
    MenuBarItemImageCache& imageCacheUnderTest() { return *imageCache; }

    std::shared_ptr<AppState>& managers = appState;
};

// The application state's image cache, for the cases that need the state itself (the Zel bar's host).
using ImageCacheAppTest = ImageCacheTestOn<ImageCacheAppStateTest>;

}  // namespace vell::test
