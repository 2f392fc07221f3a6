/*
 * Converts a new-items placement to its stored JSON bytes and back. Decoding parses the bytes and
 * checks each field's type before reading it, so malformed input ends in an empty result instead
 * of an exception. Encoding builds the object and dumps it to text. Both directions share one
 * table of relation names.
 */
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"

#include "Platform/Coding/Json.h"

#include <array>

namespace vell {

namespace {

// Indexed by the enumerator's value in both directions, so the order must match Relation:
// rightOfAnchor is 1, and so is the position of its name here.
constexpr std::array<std::string_view, 3> kRelationRawValues = {"leftOfAnchor", "rightOfAnchor", "sectionDefault"};

std::optional<NewItemsPlacement::Relation> relationNamed(std::string_view text) {
    for (std::size_t index = 0; index < kRelationRawValues.size(); ++index) {
        if (kRelationRawValues[index] == text) return static_cast<NewItemsPlacement::Relation>(index);
    }
    return std::nullopt;
}

std::optional<NewItemsPlacement> placementOf(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto sectionKey = json.find("sectionKey");
    const auto relation = json.find("relation");
    if (sectionKey == json.end() || !sectionKey->is_string()) return std::nullopt;
    if (relation == json.end() || !relation->is_string()) return std::nullopt;
    NewItemsPlacement placement;
    placement.sectionKey = sectionKey->get<std::string>();
    const auto knownRelation = relationNamed(relation->get_ref<const std::string&>());
    if (!knownRelation) return std::nullopt;
    placement.relation = *knownRelation;
    const auto anchor = json.find("anchorIdentifier");
    // An absent or null anchor leaves the field empty, whereas one of another type, such as a
    // number, rejects the whole placement.
    if (anchor != json.end() && !anchor->is_null()) {
        if (!anchor->is_string()) return std::nullopt;
        placement.anchorIdentifier = anchor->get<std::string>();
    }
    return placement;
}

}  // namespace

std::string_view rawValue(NewItemsPlacement::Relation relation) {
    return kRelationRawValues[static_cast<std::size_t>(relation)];
}

std::optional<NewItemsPlacement> decodeNewItemsPlacement(const PlistData& data) {
    // The last argument turns parse exceptions off; bad JSON then yields a discarded value, which
    // is tested next.
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return placementOf(json);
}

std::optional<PlistData> encodeNewItemsPlacement(const NewItemsPlacement& placement) {
    nlohmann::json json = {{"sectionKey", placement.sectionKey}, {"relation", rawValue(placement.relation)}};
    if (placement.anchorIdentifier) json["anchorIdentifier"] = *placement.anchorIdentifier;
    try {
        const std::string text = json.dump();
        return PlistData(text.begin(), text.end());
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

}  // namespace vell
