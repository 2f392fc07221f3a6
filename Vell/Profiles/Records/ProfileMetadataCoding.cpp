/*
 * Writes a manifest entry as a JSON object and reads it back, leaving the four optional
 * associations to the shared templates.
 */
#include "Vell/Profiles/Records/ProfileMetadataCoding.h"

namespace vell {

// The dates lose their fractions of a second, so an entry read back can differ from the one
// written.
nlohmann::json metadataJSON(const ProfileMetadata& metadata) {
    nlohmann::json object{{"id", metadata.id.string()},
                          {"name", metadata.name},
                          {"createdAt", iso8601Text(metadata.createdAt)},
                          {"modifiedAt", iso8601Text(metadata.modifiedAt)}};
    putAssociations(object, metadata);
    return object;
}

ProfileMetadata readProfileMetadata(const nlohmann::json& value, const std::string& path) {
    const ProfileObjectReader reader(value, path);
    // The initialisers run in order, so the first bad key among these is the one reported.
    ProfileMetadata metadata{
        .id = readProfileUUID(reader.required("id"), reader.pathOf("id")),
        .name = readProfileText(reader.required("name"), reader.pathOf("name")),
        .createdAt = readProfileDate(reader.required("createdAt"), reader.pathOf("createdAt")),
        .modifiedAt = readProfileDate(reader.required("modifiedAt"), reader.pathOf("modifiedAt")),
    };
    readAssociations(reader, metadata);
    return metadata;
}

}  // namespace vell
