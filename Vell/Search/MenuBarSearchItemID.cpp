/*
 * Compares and hashes row identities. Both functions branch on the same two kinds and read the
 * same fields, so a field added to one must be added to the other, or equal rows could hash apart.
 */
#include "Vell/Search/MenuBarSearchItemID.h"

#include "Shared/WindowServer/HashCombine.h"


namespace vell {

bool MenuBarSearchItemID::operator==(const MenuBarSearchItemID& other) const {
    if (const auto* section = headerSection()) {
        const auto* otherSection = other.headerSection();
        return otherSection && *section == *otherSection;
    }
    const auto* otherItem = other.itemRow();
    // Not a header, so this side holds an item and the pointer is not null.
    return otherItem && itemRow()->tag == otherItem->tag && itemRow()->windowID == otherItem->windowID;
}

std::size_t MenuBarSearchItemID::hash() const {
    std::size_t seed = 0;
    if (const auto* section = headerSection()) {
        // A leading 0 or 1 separates headings from items.
        hashCombine(seed, 0);
        hashCombine(seed, rawValue(*section));
        return seed;
    }
    hashCombine(seed, 1);
    hashCombine(seed, itemRow()->tag);
    // An absent window as 0; a present one as 1 and its value.
    const std::optional<WindowID>& windowID = itemRow()->windowID;
    hashCombine(seed, windowID ? 1 : 0);
    if (windowID) hashCombine(seed, *windowID);
    return seed;
}

}  // namespace vell
