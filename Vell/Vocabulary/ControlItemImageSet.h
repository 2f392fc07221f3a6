#pragma once

#include "Vell/Vocabulary/ControlItemImage.h"

#include <string>
#include <vector>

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
    // The sets the icon picker offers, in its order; `custom` is not among them.
    static const std::vector<ControlItemImageSet>& userSelectableImageSets();
};

// A set name's display name: its raw value, translated.
std::string localized(ControlItemImageSet::Name name);

}  // namespace vell

// Feeds the name's raw value, then the hidden and the visible picture; a set's identity in lists.
template <>
struct std::hash<vell::ControlItemImageSet> {
    std::size_t operator()(const vell::ControlItemImageSet& set) const noexcept;
};

namespace vell {

namespace Defaults {

// The general settings' initial icon, shared by the settings, the profiles and the settings panes: a copy of the
// built-in `zelCube` set, made once on first use.
inline const ControlItemImageSet& defaultZelIconSet() {
    static const ControlItemImageSet set = ControlItemImageSet::defaultImageSet();
    return set;
}

}  // namespace Defaults

}  // namespace vell
