/*
 * Writes an export bundle as one JSON document, giving each profile the same form it has in its
 * own file and setting its associations beside it.
 */
#include "Vell/Profiles/ProfileEncoder.h"

#include "Vell/Profiles/ProfileRecordCoding.h"

namespace vell {

std::string ProfileEncoder::encodeExportBundle(const ProfileExportBundle& bundle) const {
    nlohmann::json entries = nlohmann::json::array();
    for (const ProfileExportEntry& entry : bundle.entries) {
        nlohmann::json object = nlohmann::json::object();
        // The associations go next to "profile", not inside it, which is where decodeExportBundle
        // looks for them.
        object["profile"] = profileJSON(entry.profile);
        putAssociations(object, entry);
        entries.push_back(std::move(object));
    }
    nlohmann::json document = nlohmann::json::object();
    document["version"] = bundle.version;
    document["entries"] = std::move(entries);
    return text(document);
}

}  // namespace vell
