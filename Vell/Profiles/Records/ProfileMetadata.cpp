/*
 * Folds the eight fields of a manifest entry into one hash, starting from the id and mixing in one
 * field after another.
 */
#include "Vell/Profiles/Records/ProfileMetadata.h"

namespace {

// The shifted seed makes the result depend on the order in which values are mixed in.
void combineProfileHash(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// An absent text takes part through a fixed value, since equality tells it from an empty one.
std::size_t optionalTextHash(const std::optional<std::string>& text) {
    return text ? std::hash<std::string>{}(*text) : 0x5bd1e995;
}

}  // namespace

std::size_t std::hash<vell::ProfileMetadata>::operator()(const vell::ProfileMetadata& metadata) const noexcept {
    std::size_t seed = metadata.id.hash();
    combineProfileHash(seed, std::hash<std::string>{}(metadata.name));
    combineProfileHash(seed, std::hash<vell::WallInstant::rep>{}(metadata.createdAt.time_since_epoch().count()));
    combineProfileHash(seed, std::hash<vell::WallInstant::rep>{}(metadata.modifiedAt.time_since_epoch().count()));
    for (const auto* text : {&metadata.associatedDisplayUUID, &metadata.associatedDisplayName,
                             &metadata.associatedSpaceKey, &metadata.associatedSpaceName}) {
        combineProfileHash(seed, optionalTextHash(*text));
    }
    return seed;
}
