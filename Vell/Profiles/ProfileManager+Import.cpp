#include "Vell/Profiles/ProfileManager.h"

#include "Platform/Concurrency/GlobalQueue.h"
#include "Platform/Concurrency/MainActor.h"

#include <exception>

namespace vell {

namespace {

// What the work off the main thread did: the entries whose files it wrote, in the bundle's order, and the error
// that stopped it, if one did.
struct StoredImport {
    std::vector<ProfileExportEntry> entries;
    std::size_t disabledHooks = 0;
    std::exception_ptr failure;
};

// Reads, checks and prepares the bundle and writes each profile's file, on a worker thread, away from the menu bar
// and every window the person may be using meanwhile. Holds nothing of the manager.
Task<StoredImport> storeImportedProfiles(std::filesystem::path file, std::filesystem::path folder,
                                         ProfileImportBounds bounds, WallInstant now) {
    co_await hopTo(GlobalQueue::userInitiated());
    PreparedProfileImport prepared = prepareProfileImport(file, now, bounds);
    StoredImport stored{.entries = {}, .disabledHooks = prepared.disabledHooks, .failure = nullptr};
    for (ProfileExportEntry& entry : prepared.entries) {
        try {
            ProfileManager::writeProfileFile(folder, entry.profile);
        } catch (...) {
            stored.failure = std::current_exception();
            break;
        }
        stored.entries.push_back(std::move(entry));
    }
    co_return stored;
}

}  // namespace

Task<std::size_t> ProfileManager::importProfiles(std::filesystem::path file) {
    requireMainActor();
    const Lifetime::Witness manager = lifetime_.witness();
    StoredImport stored = co_await storeImportedProfiles(std::move(file), profilesDirectory_, importBounds, WallClock::now());
    manager.throwIfOver();
    listImportedProfiles(stored.entries);
    if (stored.failure) std::rethrow_exception(stored.failure);
    if (stored.disabledHooks > 0) {
        log_.info("importProfiles: " + std::to_string(stored.disabledHooks) +
                  " imported hook(s) left disabled until approved");
    }
    co_return stored.disabledHooks;
}

// One change of the list, and one write of the manifest, for the whole import.
void ProfileManager::listImportedProfiles(const std::vector<ProfileExportEntry>& imported) {
    std::vector<ProfileMetadata> entries = profiles.get();
    for (const ProfileExportEntry& entry : imported) {
        const Profile& profile = entry.profile;
        entries.push_back({.id = profile.id, .name = profile.name, .createdAt = profile.createdAt,
                           .modifiedAt = profile.modifiedAt});
        tieImportedAssociations(entries, entry);
    }
    setProfiles(std::move(entries));
    saveManifest();
}

}  // namespace vell
