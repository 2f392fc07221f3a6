#include "Vell/Profiles/ProfileManager.h"

#include <algorithm>
#include <cstddef>

namespace vell {

namespace {

// The two fields of one kind of association in a manifest entry.
struct AssociationFields {
    std::optional<std::string> ProfileMetadata::*key;
    std::optional<std::string> ProfileMetadata::*name;
};

constexpr AssociationFields kDisplayFields{&ProfileMetadata::associatedDisplayUUID,
                                           &ProfileMetadata::associatedDisplayName};
constexpr AssociationFields kSpaceFields{&ProfileMetadata::associatedSpaceKey, &ProfileMetadata::associatedSpaceName};

// Sets one field of the entry at `index`, as one observed change of the list.
void setEntryField(ProfileManager& manager, std::size_t index, std::optional<std::string> ProfileMetadata::*field,
                   std::optional<std::string> value) {
    std::vector<ProfileMetadata> entries = manager.profiles.get();
    entries[index].*field = std::move(value);
    manager.setProfiles(std::move(entries));
}

// Takes the display or Space `key` from every entry that holds it.
void clearAssociation(ProfileManager& manager, const AssociationFields& fields, const std::string& key) {
    const std::vector<ProfileMetadata> entries = manager.profiles.get();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].*fields.key != key) continue;
        setEntryField(manager, index, fields.key, std::nullopt);
        setEntryField(manager, index, fields.name, std::nullopt);
    }
}

// Ties `key` to the profile alone, or, with no key, unties the profile's; then saves the manifest.
void setAssociation(ProfileManager& manager, const AssociationFields& fields, const std::optional<std::string>& key,
                    const std::optional<std::string>& name, const UUID& id) {
    if (key) clearAssociation(manager, fields, *key);
    const std::vector<ProfileMetadata> entries = manager.profiles.get();
    const auto target = std::ranges::find(entries, id, &ProfileMetadata::id);
    if (target != entries.end()) {
        const auto index = static_cast<std::size_t>(target - entries.begin());
        setEntryField(manager, index, fields.key, key);
        setEntryField(manager, index, fields.name, key ? name : std::nullopt);
    }
    manager.saveManifest();
}

}  // namespace

void ProfileManager::setDisplayAssociation(const std::optional<std::string>& displayUUID,
                                           const std::optional<std::string>& displayName, const UUID& id) {
    setAssociation(*this, kDisplayFields, displayUUID, displayName, id);
}

void ProfileManager::setSpaceAssociation(const std::optional<std::string>& spaceKey,
                                         const std::optional<std::string>& spaceName, const UUID& id) {
    setAssociation(*this, kSpaceFields, spaceKey, spaceName, id);
}

void ProfileManager::clearDisplayAssociation(const std::string& displayUUID) {
    clearAssociation(*this, kDisplayFields, displayUUID);
    saveManifest();
}

std::optional<ProfileMetadata> ProfileManager::profileForSpaceKey(const std::string& spaceKey) const {
    const std::vector<ProfileMetadata>& entries = profiles.get();
    const auto found = std::ranges::find(entries, std::optional(spaceKey), &ProfileMetadata::associatedSpaceKey);
    return found != entries.end() ? std::optional(*found) : std::nullopt;
}

}  // namespace vell
