#pragma once

#include "Vell/ItemManager/ControlItemImage.h"

namespace vell {

// The two pictures the visible control item alternates between: `hidden` while its section is hidden,
// `visible` while it is shown. Equal when the names and both pictures are.
struct ControlItemImageSet {
    enum class Name { arrow, chevron, chevronDown, door, dot, ellipsis, zelCube, sunglasses, custom };

    Name name = Name::zelCube;
    ControlItemImage hidden;
    ControlItemImage visible;

    bool operator==(const ControlItemImageSet&) const = default;

    // The built-in `zelCube` set, the general settings' initial icon: the outlined cube while hidden, the
    // filled one while shown.
    static const ControlItemImageSet& defaultImageSet() {
        static const ControlItemImageSet set{Name::zelCube, ControlItemImage::catalog("ZelCubeStroke"),
                                             ControlItemImage::catalog("ZelCubeFill")};
        return set;
    }
};

namespace Defaults {

// The general settings' initial icon, shared by the settings, the profiles and the settings panes: a copy of the
// built-in `zelCube` set, made once on first use.
inline const ControlItemImageSet& defaultZelIconSet() {
    static const ControlItemImageSet set = ControlItemImageSet::defaultImageSet();
    return set;
}

}  // namespace Defaults

}  // namespace vell
