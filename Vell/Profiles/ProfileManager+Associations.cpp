/*
 * Ties displays and Spaces to profiles in the manifest list; a key being tied is first taken from
 * every entry that holds it. Each change is worked out as a list of field edits before anything is
 * altered. The manager's own list takes the edits one by one through setProfiles and the manifest
 * is saved after them, while an import's list is edited directly and saving is left to the caller.
 */
#include "Vell/Profiles/ProfileManager.h"

#include <algorithm>
#include <cstddef>

namespace vell {

namespace {

using EntryField = std::optional<std::string> ProfileMetadata::*;

// The two fields of one kind of association in a manifest entry.
struct AssociationFields {
    // Members are named by pointer so that the same code serves displays and Spaces. Entries are
    // matched by the key alone; the name just goes along with it.
    EntryField key;
    EntryField name;
};

constexpr AssociationFields kDisplayFields{&ProfileMetadata::associatedDisplayUUID,
                                           &ProfileMetadata::associatedDisplayName};
constexpr AssociationFields kSpaceFields{&ProfileMetadata::associatedSpaceKey, &ProfileMetadata::associatedSpaceName};

// One field of one entry given a value.
struct FieldEdit {
    // A position rather than a reference, since applyObserved works on a new copy of the list for
    // each edit. It stays right because no edit adds, removes or moves an entry.
    std::size_t index;
    EntryField field;
    std::optional<std::string> value;
};

// Takes the display or Space `key` from every entry that holds it.
void appendClearing(std::vector<FieldEdit>& edits, const std::vector<ProfileMetadata>& entries,
                    const AssociationFields& fields, const std::string& key) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        // An entry without a key is unequal to any string, so it is passed over.
        if (entries[index].*fields.key != key) continue;
        edits.push_back({index, fields.key, std::nullopt});
        edits.push_back({index, fields.name, std::nullopt});
    }
}

// Ties `key` to the profile alone, or, with no key, unties the profile's: the edits in the order they are made,
// worked out on the entries as they stand.
std::vector<FieldEdit> tyingEdits(const std::vector<ProfileMetadata>& entries, const AssociationFields& fields,
                                  const std::optional<std::string>& key, const std::optional<std::string>& name,
                                  const UUID& id) {
    std::vector<FieldEdit> edits;
    // Clearing comes first, or it would undo the tie. With "D1" on A, tying it to B clears A's key
    // and name, then sets B's; tying it to A again clears and then sets the same two fields.
    if (key) appendClearing(edits, entries, fields, *key);
    const auto target = std::ranges::find(entries, id, &ProfileMetadata::id);
    // For an id that is not listed the clearing edits still stand, so the key then belongs to no
    // profile.
    if (target == entries.end()) return edits;
    const auto index = static_cast<std::size_t>(target - entries.begin());
    edits.push_back({index, fields.key, key});
    // Without a key a given name is dropped, so a name is not left standing alone.
    edits.push_back({index, fields.name, key ? name : std::nullopt});
    return edits;
}

// The edits made to the manager's list, each observed on its own.
void applyObserved(ProfileManager& manager, const std::vector<FieldEdit>& edits) {
    for (const FieldEdit& edit : edits) {
        // Copied afresh for every edit, so each builds on the list the one before it published.
        std::vector<ProfileMetadata> entries = manager.profiles.get();
        entries[edit.index].*edit.field = edit.value;
        manager.setProfiles(std::move(entries));
    }
}

void tie(std::vector<ProfileMetadata>& entries, const AssociationFields& fields, const std::optional<std::string>& key,
         const std::optional<std::string>& name, const UUID& id) {
    // The edits are complete before the loop changes its first entry, so they all rest on the list
    // as it was.
    for (const FieldEdit& edit : tyingEdits(entries, fields, key, name, id)) entries[edit.index].*edit.field = edit.value;
}

}  // namespace

void ProfileManager::setDisplayAssociation(const std::optional<std::string>& displayUUID,
                                           const std::optional<std::string>& displayName, const UUID& id) {
    applyObserved(*this, tyingEdits(profiles.get(), kDisplayFields, displayUUID, displayName, id));
    saveManifest();
}

void ProfileManager::setSpaceAssociation(const std::optional<std::string>& spaceKey,
                                         const std::optional<std::string>& spaceName, const UUID& id) {
    applyObserved(*this, tyingEdits(profiles.get(), kSpaceFields, spaceKey, spaceName, id));
    saveManifest();
}

void ProfileManager::clearDisplayAssociation(const std::string& displayUUID) {
    std::vector<FieldEdit> clearing;
    appendClearing(clearing, profiles.get(), kDisplayFields, displayUUID);
    applyObserved(*this, clearing);
    saveManifest();
}

void ProfileManager::tieImportedAssociations(std::vector<ProfileMetadata>& entries, const ProfileExportEntry& imported) {
    // The imported profile's entry must already be the last in the list, which therefore cannot be
    // empty.
    const UUID id = entries.back().id;
    if (imported.associatedDisplayUUID) {
        // Takes the display from whichever entry held it, so of two imported profiles with the
        // same display the one tied later keeps it.
        tie(entries, kDisplayFields, imported.associatedDisplayUUID, imported.associatedDisplayName, id);
    }
    if (imported.associatedSpaceKey) {
        tie(entries, kSpaceFields, imported.associatedSpaceKey, imported.associatedSpaceName, id);
    }
}

std::optional<ProfileMetadata> ProfileManager::profileForSpaceKey(const std::string& spaceKey) const {
    const std::vector<ProfileMetadata>& entries = profiles.get();
    // The value searched for always holds a key, so entries without a Space never match. The first
    // match in list order is returned as a copy, which later changes to the list do not affect.
    const auto found = std::ranges::find(entries, std::optional(spaceKey), &ProfileMetadata::associatedSpaceKey);
    return found != entries.end() ? std::optional(*found) : std::nullopt;
}

}  // namespace vell
