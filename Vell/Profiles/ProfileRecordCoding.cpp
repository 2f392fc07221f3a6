/*
 * Turns a layout snapshot into a JSON object and back. Writing and reading mirror each other key
 * by key, so a field added on one side needs its counterpart on the other. Plain text fields go
 * straight into the object, while the new-items placement and the item hotkeys pass through coders
 * of their own. Any failure leaves by exception, so a caller gets a whole snapshot or none.
 */
#include "Vell/Profiles/ProfileRecordCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/ItemManager/Layout/NewItemsPlacementCoding.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"

namespace vell {

namespace {

nlohmann::json placementJSON(const NewItemsPlacement& placement) {
    const auto data = encodeNewItemsPlacement(placement);
    // The encoder answers none instead of throwing, so its failure becomes an exception here and
    // the layout is not written without its placement.
    if (!data) throw SettingsEncodingError("newItemsPlacement: text that is not UTF-8");
    // Parsed again so that the placement nests as JSON in the layout, not as a string of encoded
    // text.
    return nlohmann::json::parse(data->begin(), data->end());
}

NewItemsPlacement readPlacement(const nlohmann::json& value, const std::string& path) {
    if (!value.is_object()) failProfileRead(path, "type mismatch: not an object");
    // The placement decoder takes bytes, so the parsed value is written out as text again for it.
    const std::string text = value.dump();
    auto placement = decodeNewItemsPlacement(PlistData(text.begin(), text.end()));
    if (!placement) failProfileRead(path, "data corrupted: not a placement of new items");
    return std::move(*placement);
}

}  // namespace

nlohmann::json layoutJSON(const MenuBarLayoutSnapshot& layout) {
    // The braces make an object only because each inner pair starts with a string; otherwise the
    // library would build an array.
    nlohmann::json object{{"savedSectionOrder", layout.savedSectionOrder},
                          {"pinnedHiddenBundleIDs", layout.pinnedHiddenBundleIDs},
                          {"pinnedAlwaysHiddenBundleIDs", layout.pinnedAlwaysHiddenBundleIDs},
                          {"customNames", layout.customNames}};
    // Tests for a value, not for content: an empty map that is set still gets its key.
    if (layout.itemSectionMap) object["itemSectionMap"] = *layout.itemSectionMap;
    if (layout.itemOrder) object["itemOrder"] = *layout.itemOrder;
    if (layout.newItemsPlacement) object["newItemsPlacement"] = placementJSON(*layout.newItemsPlacement);
    if (layout.itemHotkeys) object["itemHotkeys"] = profileBytesMapJSON(*layout.itemHotkeys);
    return object;
}

MenuBarLayoutSnapshot readLayoutSnapshot(const nlohmann::json& value, const std::string& path) {
    const ProfileObjectReader reader(value, path);
    const auto at = [&](const char* key) { return reader.pathOf(key); };
    // Braced initialisers run in order, so with several bad keys the first one here is reported.
    MenuBarLayoutSnapshot layout{
        .savedSectionOrder = readProfileSectionOrder(reader.required("savedSectionOrder"), at("savedSectionOrder")),
        .pinnedHiddenBundleIDs = readProfileTextList(reader.required("pinnedHiddenBundleIDs"), at("pinnedHiddenBundleIDs")),
        .pinnedAlwaysHiddenBundleIDs =
            readProfileTextList(reader.required("pinnedAlwaysHiddenBundleIDs"), at("pinnedAlwaysHiddenBundleIDs")),
        .customNames = readProfileTextMap(reader.required("customNames"), at("customNames")),
    };
    if (const nlohmann::json* map = reader.present("itemSectionMap")) {
        layout.itemSectionMap = readProfileTextMap(*map, at("itemSectionMap"));
    }
    if (const nlohmann::json* order = reader.present("itemOrder")) {
        layout.itemOrder = readProfileSectionOrder(*order, at("itemOrder"));
    }
    if (const nlohmann::json* placement = reader.present("newItemsPlacement")) {
        layout.newItemsPlacement = readPlacement(*placement, at("newItemsPlacement"));
    }
    if (const nlohmann::json* hotkeys = reader.present("itemHotkeys")) {
        layout.itemHotkeys = readProfileBytesMap(*hotkeys, at("itemHotkeys"));
    }
    return layout;
}

}  // namespace vell
