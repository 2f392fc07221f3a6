/*
 * Keeps the profiles on disk and in memory: one JSON file for each, named by its id, and a
 * manifest with the metadata of all. A change touches the profile's file first, then replaces the
 * list through setProfiles, then saves the manifest. Errors with a profile's file reach the
 * caller, while errors with the manifest are logged. A manifest that could not be read in full is
 * flagged on loading and copied aside before it is first replaced.
 */
#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Files/RegularFileRead.h"
#include "Platform/Files/UserFolders.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Profiles/Records/ProfileJSONValues.h"

#include <algorithm>
#include <system_error>

namespace vell {

namespace {

std::filesystem::path chosenProfilesDirectory(std::optional<std::filesystem::path> given) {
    return given ? std::move(*given) : applicationSupportDirectory() / "Vell" / "Profiles";
}

// "20261219T200102Z": a time that sorts and is allowed in any file name.
std::string compactUTCTime(WallInstant time) {
    std::string text = iso8601Text(time);
    std::erase(text, '-');
    std::erase(text, ':');
    return text;
}

}  // namespace

ProfileManager::ProfileManager(std::optional<std::filesystem::path> profilesDirectory, UserDefaults* defaults)
    : defaults_(defaults ? *defaults : Defaults::store()),
      profilesDirectory_(chosenProfilesDirectory(std::move(profilesDirectory))),
      manifestFile_(profilesDirectory_ / "profiles.json") {
    // The folder has to be there first, and what interrupted writes left in it is removed before
    // the manifest is read.
    ensureProfilesDirectory();
    removeInterruptedWritesIn(profilesDirectory_);
    loadManifest();
}

// The handlers are dropped in the body, while the members still exist; these are destroyed only
// after it.
ProfileManager::~ProfileManager() { dropProfileHotkeyHandlers(); }

std::string ProfileManager::fileContents(const std::filesystem::path& file, std::size_t maximumSize) {
    try {
        return readRegularFile(file, maximumSize).bytes;
    } catch (const std::system_error& error) {
        // System errors become ProfileReadError, so callers need not know how the file was read.
        throw ProfileReadError(error.what());
    }
}

std::filesystem::path ProfileManager::profileFile(const std::filesystem::path& folder, const UUID& id) {
    return folder / (id.string() + ".json");
}

Profile ProfileManager::loadProfile(const UUID& id) const {
    Profile profile = decoder_.decode(fileContents(profileFile(id)));
    // The file's name is the identity the manifest knows it by, also for a file that names none or another.
    profile.id = id;
    return profile;
}

// Changes to the list go through here so that the profile hotkeys are rebuilt with it; setting the
// list alone would leave hotkeys for the old entries.
void ProfileManager::setProfiles(std::vector<ProfileMetadata> entries) {
    profiles.set(std::move(entries));
    rebuildProfileHotkeys();
}

void ProfileManager::ensureProfilesDirectory() const {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is missing counts as present
    // and nothing is created in its place.
    if (std::filesystem::exists(std::filesystem::symlink_status(profilesDirectory_, error))) return;
    std::filesystem::create_directories(profilesDirectory_, error);
    if (error) log_.error("Failed to create profiles directory: " + error.message());
}

void ProfileManager::loadManifest() {
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(manifestFile_, missing))) {
        // No manifest is a normal start with an empty list, and there is nothing to keep a copy
        // of.
        manifestNeedsPreserving_ = false;
        setProfiles({});
        return;
    }
    try {
        ManifestRead read = decoder_.decodeManifest(fileContents(manifestFile_));
        for (const ManifestRead::UnreadableEntry& entry : read.unreadable) {
            log_.error("Failed to load profiles manifest: entry " + std::to_string(entry.index) + ": " + entry.error);
        }
        // The readable entries are used at once. The flag makes the next save keep the original
        // before writing a manifest without the others.
        manifestNeedsPreserving_ = !read.unreadable.empty();
        setProfiles(std::move(read.entries));
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to load profiles manifest: ") + error.what());
        // With nothing readable the list starts empty, but the profile files themselves are not
        // touched.
        manifestNeedsPreserving_ = true;
        setProfiles({});
    }
}

// Returns whether the manifest may be replaced. The file is copied, not moved, so it stays in
// place until the new one takes over.
bool ProfileManager::preserveDamagedManifest() {
    if (!manifestNeedsPreserving_) return true;
    const std::filesystem::path copy =
        profilesDirectory_ / ("profiles.json.corrupt-" + compactUTCTime(WallClock::now()));
    std::error_code error;
    // Without options copy_file fails if the target exists, so an earlier copy of the same name is
    // not overwritten.
    std::filesystem::copy_file(manifestFile_, copy, error);
    if (error) {
        log_.error("Failed to copy the damaged profiles manifest aside: " + error.message());
        return false;
    }
    log_.notice("Kept the damaged profiles manifest as " + copy.filename().string());
    // One copy is enough: from here on the manifest on disk is one this manager is free to
    // replace.
    manifestNeedsPreserving_ = false;
    return true;
}

void ProfileManager::saveManifest() {
    try {
        // Encoded before anything on disk is touched, so a failure here leaves the old manifest
        // whole.
        const std::string text = encoder_.encodeManifest(profiles.get());
        // A damaged manifest may still hold entries the person can recover by hand: never replace the only copy.
        if (!preserveDamagedManifest()) throw std::runtime_error("the damaged manifest could not be kept");
        replaceFileAtomically(manifestFile_, text);
    } catch (const std::exception& error) {
        log_.error(std::string("Failed to save profiles manifest: ") + error.what());
    }
}

// Uses only its arguments and an encoder of its own, which lets the import call it from a worker
// thread.
void ProfileManager::writeProfileFile(const std::filesystem::path& folder, const Profile& profile) {
    replaceFileAtomically(profileFile(folder, profile.id), ProfileEncoder().encode(profile));
}

void ProfileManager::saveProfile(const Profile& profile) {
    // Written first: if this throws, the list and the manifest stay as they were.
    writeProfileFile(profile);
    std::vector<ProfileMetadata> entries = profiles.get();
    const auto entry = std::ranges::find(entries, profile.id, &ProfileMetadata::id);
    // A profile missing from the list is written but not added to it. For a listed one only the
    // modification time is carried over, so a new name needs renameProfile.
    if (entry != entries.end()) {
        entry->modifiedAt = profile.modifiedAt;
        setProfiles(std::move(entries));
    }
    saveManifest();
}

void ProfileManager::deleteProfile(const UUID& id) {
    std::error_code error;
    // remove returns false both for an absent file and for an error. Only the error throws, with
    // the entry still listed; an absent file lets the entry go.
    if (!std::filesystem::remove(profileFile(id), error)) {
        if (error) throw std::filesystem::filesystem_error("Failed to delete the profile's file", profileFile(id), error);
        log_.debug("deleteProfile: file already absent for " + id.string() + ", removing manifest entry anyway");
    }
    std::vector<ProfileMetadata> entries = profiles.get();
    std::erase_if(entries, [&](const ProfileMetadata& entry) { return entry.id == id; });
    setProfiles(std::move(entries));
    saveManifest();
}

void ProfileManager::renameProfile(const UUID& id, const std::string& name) {
    Profile profile = loadProfile(id);
    // The name is held both in the file and in the list entry, so both have to change.
    profile.name = name;
    profile.modifiedAt = WallClock::now();
    writeProfileFile(profile);
    std::vector<ProfileMetadata> entries = profiles.get();
    const auto entry = std::ranges::find(entries, id, &ProfileMetadata::id);
    if (entry != entries.end()) {
        entry->name = name;
        entry->modifiedAt = profile.modifiedAt;
        setProfiles(std::move(entries));
    }
    saveManifest();
}

void ProfileManager::duplicateProfile(const UUID& id, const std::string& name) {
    Profile copy = loadProfile(id);
    copy.id = UUID::random();
    copy.name = name;
    copy.createdAt = WallClock::now();
    copy.modifiedAt = WallClock::now();
    writeProfileFile(copy);
    std::vector<ProfileMetadata> entries = profiles.get();
    // The new entry takes only the id, name and times. It has no associated display, so display
    // switching does not find the copy.
    entries.push_back({.id = copy.id, .name = name, .createdAt = copy.createdAt, .modifiedAt = copy.modifiedAt});
    setProfiles(std::move(entries));
    saveManifest();
}

bool ProfileManager::acceptsMenuChoice(const UUID& id) const {
    return !isApplyingLayout() && activeProfileID.get() != id;
}

void ProfileManager::switchToProfile(const UUID& id, const Profile& profile) {
    const std::optional<UUID> previousProfileID = activeProfileID.get();
    // Set before the apply, so code that asks during it sees the new profile. The previous id is
    // read beforehand because this overwrites it.
    activeProfileID.set(id);
    applyProfile(profile, previousProfileID, false);
}

}  // namespace vell
