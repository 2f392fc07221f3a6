/*
 * Finds the name of the profile the Focus filter requests by joining the id kept in the settings
 * with the names in the manifest file. requestedProfileName takes the id from the store and passes
 * it to profileName, which refills the shared cache when the file's date has changed and looks the
 * id up there. manifestRecords goes round the cache and reads the file at each call. Both routes
 * parse through manifestRecordsIn, so they agree on which manifests count as readable.
 */
#include "Vell/Profiles/FocusFilter/VellFocusModeStore.h"

#include "Platform/Files/RegularFileRead.h"
#include "Platform/Files/UserFolders.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Profiles/FocusFilter/ProfileFileSizes.h"
#include "Vell/Profiles/Records/ProfileMetadataCoding.h"

#include <map>
#include <mutex>
#include <system_error>

namespace vell {

namespace {

using ModificationDate = std::optional<std::filesystem::file_time_type>;

// The names are built from one read of the file; a null date means the file's date could not be
// read.
struct CachedManifest {
    ModificationDate modificationDate;
    std::map<std::string, std::string> namesByID;
};

std::mutex& cacheLock() {
    static std::mutex lock;
    return lock;
}

// Empty until the first lookup. The reference may be used only while cacheLock() is held, since a
// refill replaces the whole value.
std::optional<CachedManifest>& cachedManifest() {
    static std::optional<CachedManifest> cached;
    return cached;
}

std::optional<std::string> wholeFile(const std::filesystem::path& file) {
    try {
        return readRegularFile(file, kMaximumStoredProfileFileSize).bytes;
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

// The first record of each id names it.
std::map<std::string, std::string> namesOf(const std::vector<ProfileMetadata>& records) {
    std::map<std::string, std::string> names;
    // emplace leaves a key that is already there alone: records (A, "Work") and then (A, "Home")
    // give A the name "Work".
    for (const ProfileMetadata& record : records) names.emplace(record.id.string(), record.name);
    return names;
}

ModificationDate modificationDateOf(const std::filesystem::path& file) {
    std::error_code error;
    const auto date = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return date;
}

}  // namespace

std::filesystem::path VellFocusModeStore::manifestURL() {
    return applicationSupportDirectory() / "Vell" / "Profiles" / "profiles.json";
}

std::optional<std::string> VellFocusModeStore::requestedProfileName() {
    const std::optional<std::string> requested = Defaults::store().stringValue(
        Defaults::rawValue(Defaults::Key::focusFilterRequestedProfileID));
    if (!requested || requested->empty()) return std::nullopt;
    if (std::optional<std::string> name = profileName(*requested)) return name;
    return requested;
}

std::optional<std::string> VellFocusModeStore::profileName(const std::string& id) {
    const std::filesystem::path manifest = manifestURL();
    // Taken before the text is read. If the file is replaced in between, new names are kept under
    // the old date and the next lookup reads again; the other order could keep old names under the
    // new date.
    const ModificationDate date = modificationDateOf(manifest);
    std::lock_guard lock(cacheLock());
    std::optional<CachedManifest>& cached = cachedManifest();
    // Two null dates compare equal, so a missing file is not tried again until it has a date.
    if (!cached || cached->modificationDate != date) {
        const std::optional<std::string> text = wholeFile(manifest);
        // A failed read is cached too, as an empty map, and stands until the date changes.
        cached = CachedManifest{date, text ? namesOf(manifestRecordsIn(*text)) : std::map<std::string, std::string>{}};
    }
    const auto found = cached->namesByID.find(id);
    if (found == cached->namesByID.end()) return std::nullopt;
    return found->second;
}

std::vector<ProfileMetadata> VellFocusModeStore::manifestRecords(const std::filesystem::path& manifest) {
    const std::optional<std::string> text = wholeFile(manifest);
    if (!text) return {};
    return manifestRecordsIn(*text);
}

std::vector<ProfileMetadata> VellFocusModeStore::manifestRecordsIn(std::string_view text) {
    try {
        const nlohmann::json manifest = parseProfileData(text);
        if (!manifest.is_array()) return {};
        std::vector<ProfileMetadata> records;
        for (const nlohmann::json& entry : manifest) records.push_back(readProfileMetadata(entry, {}));
        return records;
    } catch (const ProfileDecodingError&) {
        // Records already read go with the local vector: a bad third entry gives none, not the
        // first two.
        return {};
    }
}

}  // namespace vell
