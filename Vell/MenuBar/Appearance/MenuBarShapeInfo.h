#pragma once

#include "Vell/MenuBar/Appearance/MenuBarAppearanceKinds.h"

namespace vell {

// The caps at the two ends of one continuous shape.
struct MenuBarFullShapeInfo {
    MenuBarEndCap leadingEndCap;
    MenuBarEndCap trailingEndCap;

    bool operator==(const MenuBarFullShapeInfo&) const = default;
};

// The two shapes of a split shape, each with its own caps.
struct MenuBarSplitShapeInfo {
    MenuBarFullShapeInfo leading;
    MenuBarFullShapeInfo trailing;

    bool operator==(const MenuBarSplitShapeInfo&) const = default;
};

// The two shapes on either side of the notch, each with its own caps.
struct MenuBarNotchShapeInfo {
    MenuBarFullShapeInfo leading;
    MenuBarFullShapeInfo trailing;

    bool operator==(const MenuBarNotchShapeInfo&) const = default;
};

}  // namespace vell
