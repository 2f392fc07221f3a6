#pragma once

#include "Platform/Defaults/PlistValue.h"
#include "Vell/ItemManager/Layout/NewItemsPlacement.h"

#include <optional>
#include <string_view>

namespace vell {

// The stored JSON form of a placement: {"sectionKey":…, "anchorIdentifier":… (only with an anchor),
// "relation":…}. Decoding needs "sectionKey" and a "relation" of the three raw values; the anchor may be
// absent or null. Encoding fails only on text that is not UTF-8.
std::optional<NewItemsPlacement> decodeNewItemsPlacement(const PlistData& data);
std::optional<PlistData> encodeNewItemsPlacement(const NewItemsPlacement& placement);

std::string_view rawValue(NewItemsPlacement::Relation relation);

}  // namespace vell
