/*
 * Supplies the ready-made picture sets a person can choose from, the display text of a set's name,
 * and a hash for whole sets. The list is built on first use and shared from then on. The name's
 * stored text, taken from the coding functions, is also the key for its translation and what the
 * hash takes in for the name.
 */
#include "Vell/Vocabulary/ControlItemImageSet.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Vocabulary/ControlItemImageCoding.h"

namespace vell {

const std::vector<ControlItemImageSet>& ControlItemImageSet::userSelectableImageSets() {
    using Image = ControlItemImage;
    // Built once and never changed, so the returned reference stays valid and repeated calls cost
    // nothing more.
    static const std::vector<ControlItemImageSet> sets{
        {Name::arrow, Image::symbol("arrowshape.left.fill"), Image::symbol("arrowshape.right.fill")},
        {Name::chevron, Image::symbol("chevron.left"), Image::symbol("chevron.right")},
        {Name::chevronDown, Image::symbol("chevron.down"), Image::symbol("chevron.up")},
        {Name::door, Image::symbol("door.left.hand.closed"), Image::symbol("door.left.hand.open")},
        // The filled dot and ellipsis mark the hidden state; for the cube, the outline does.
        {Name::dot, Image::catalog("DotFill"), Image::catalog("DotStroke")},
        {Name::ellipsis, Image::catalog("EllipsisFill"), Image::catalog("EllipsisStroke")},
        defaultImageSet(),
        {Name::sunglasses, Image::symbol("sunglasses.fill"), Image::symbol("sunglasses")},
    };
    return sets;
}

std::string localized(ControlItemImageSet::Name name) {
    // Changing a name's raw text therefore also changes which catalog entry is looked up.
    return StringCatalog::main().localizedString(rawValue(name));
}

}  // namespace vell

std::size_t std::hash<vell::ControlItemImageSet>::operator()(const vell::ControlItemImageSet& set) const noexcept {
    // The parts are fed in a fixed order, so equal sets reach the same hash.
    std::size_t seed = 0;
    vell::hashCombine(seed, std::string(vell::rawValue(set.name)));
    vell::hashCombine(seed, set.hidden);
    vell::hashCombine(seed, set.visible);
    return seed;
}
