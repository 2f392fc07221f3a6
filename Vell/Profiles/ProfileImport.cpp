/*
 * Turns an exported bundle into profiles ready to be stored as new ones. The file overload reads
 * the bytes within the size bound and hands them to the text overload, which decodes them, checks
 * the number of profiles and rewrites each entry in place. Nothing is stored here, and every
 * refusal is an exception, so a caller gets a whole prepared import or none.
 */
#include "Vell/Profiles/ProfileImport.h"

#include "Platform/Files/RegularFileRead.h"
#include "Vell/Profiles/ProfileName.h"
#include "Vell/Profiles/ProfileReadError.h"

#include <system_error>

namespace vell {

namespace {

std::string quoted(const std::string& fileName) { return "\u201C" + fileName + "\u201D"; }

std::string sizeText(std::size_t bytes) {
    // The shift rounds down to whole units of 1048576 bytes: 1572864 gives "1 MB", while 1048575
    // is still written as "1048575 bytes".
    return bytes >= (std::size_t{1} << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuseSize(const std::string& fileName, const ProfileImportBounds& bounds) {
    throw ProfileImportError(quoted(fileName) + " is larger than the " + sizeText(bounds.maximumBytes) +
                             " limit for an import of profiles.");
}

// Turns off every hook of the profile, keeping its path and time-out; the number of hooks it has.
std::size_t disableHooks(Profile& profile) {
    if (!profile.automation) return 0;
    std::size_t count = 0;
    // Pointers, so that the change reaches the profile itself: a braced list of the optionals
    // would hold copies. A hook that was already off is counted too.
    for (std::optional<HookScript>* hook : {&profile.automation->preHook, &profile.automation->postHook}) {
        if (!*hook) continue;
        (*hook)->isEnabled = false;
        ++count;
    }
    return count;
}

}  // namespace

PreparedProfileImport prepareProfileImport(const std::filesystem::path& file, WallInstant now,
                                           const ProfileImportBounds& bounds) {
    const std::string fileName = file.filename().string();
    std::string bundle;
    try {
        bundle = readRegularFile(file, bounds.maximumBytes).bytes;
    } catch (const std::system_error& error) {
        // Failures the person can act on, the size and the kind of file, become import errors that
        // name just the file; the rest become read errors with the full path and the system's
        // message.
        if (error.code() == std::errc::file_too_large) refuseSize(fileName, bounds);
        if (error.code() == notRegularFileError() || error.code() == std::errc::is_a_directory) {
            throw ProfileImportError(quoted(fileName) + " is not a file that profiles can be imported from.");
        }
        throw ProfileReadError("cannot read " + file.string() + ": " + error.code().message());
    }
    return prepareProfileImport(bundle, fileName, now, bounds);
}

PreparedProfileImport prepareProfileImport(std::string_view bundle, const std::string& fileName, WallInstant now,
                                           const ProfileImportBounds& bounds) {
    // Also covers callers that pass text directly, and comes before decoding so that oversized
    // text is never parsed. A bundle of exactly the maximum size passes.
    if (bundle.size() > bounds.maximumBytes) refuseSize(fileName, bounds);
    ProfileExportBundle read = ProfileDecoder().decodeExportBundle(bundle);
    if (read.entries.size() > bounds.maximumProfiles) {
        throw ProfileImportError(quoted(fileName) + " holds " + std::to_string(read.entries.size()) +
                                 " profiles, more than the " + std::to_string(bounds.maximumProfiles) +
                                 " one import can take.");
    }
    PreparedProfileImport prepared;
    for (ProfileExportEntry& entry : read.entries) {
        Profile& profile = entry.profile;
        profile.id = UUID::random();
        profile.name = cleanedProfileName(profile.name);
        profile.createdAt = now;
        profile.modifiedAt = now;
        // Programs from elsewhere run only once the person has seen and turned on each.
        prepared.disabledHooks += disableHooks(profile);
    }
    // The loop edited the entries by reference, so they move out whole, their associations
    // untouched.
    prepared.entries = std::move(read.entries);
    return prepared;
}

}  // namespace vell
