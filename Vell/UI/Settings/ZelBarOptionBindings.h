#pragma once

#include "Vell/Foundation/ViewBinding.h"
#include "Vell/Vocabulary/ZelBarLayout.h"
#include "Vell/Vocabulary/ZelBarLocation.h"

#include <cstdint>

namespace vell {

// The six Zel bar options of one display configuration, or of the template, as its controls read and write them.
struct ZelBarOptionBindings {
    ViewBinding<bool> alwaysShowHiddenItems;
    ViewBinding<bool> useZelBar;
    ViewBinding<bool> useVellBarForAlwaysHidden;
    ViewBinding<ZelBarLocation> zelBarLocation;
    ViewBinding<ZelBarLayout> zelBarLayout;
    ViewBinding<std::int64_t> gridColumns;
};

}  // namespace vell
