/*
 * Reads an export bundle by checking the frame around the entries and leaving each profile to
 * profileOf, the reader a single profile file also goes through. The first failure throws out of
 * the loop, and the entries gathered so far are lost with the local bundle.
 */
#include "Vell/Profiles/ProfileDecoder.h"

#include "Vell/Profiles/ProfileRecordCoding.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"

namespace vell {

ProfileExportBundle ProfileDecoder::decodeExportBundle(std::string_view json) const {
    const nlohmann::json document = parse(json);
    const ProfileObjectReader reader(document, {});
    ProfileExportBundle bundle{.version = readProfileInteger(reader.required("version"), reader.pathOf("version")),
                               .entries = {}};
    const nlohmann::json& entries = reader.required("entries");
    if (!entries.is_array()) failProfileRead(reader.pathOf("entries"), "type mismatch: not an array");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        // The index goes into the path, so an error in the third entry is placed under "[2]".
        const ProfileObjectReader entry(entries[index], reader.pathOf("entries") + "[" + std::to_string(index) + "]");
        ProfileExportEntry read{.profile = profileOf(entry.required("profile"), entry.pathOf("profile"))};
        readAssociations(entry, read);
        bundle.entries.push_back(std::move(read));
    }
    return bundle;
}

}  // namespace vell
