/*
 * Hashes the same four fields that `ManagedSpace` equality compares, so equal Spaces get equal
 * hashes, as unordered containers require.
 */
#include "Shared/WindowServer/ManagedSpace.h"

#include "Shared/WindowServer/HashCombine.h"

std::size_t std::hash<vell::ManagedSpace>::operator()(const vell::ManagedSpace& space) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, space.spaceID);
    vell::hashCombine(seed, space.persistentKey);
    vell::hashCombine(seed, space.displayIdentifier);
    vell::hashCombine(seed, space.ordinal);
    return seed;
}
