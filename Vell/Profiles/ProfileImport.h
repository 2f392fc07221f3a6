#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Vell/Profiles/FocusFilter/ProfileFileSizes.h"
#include "Vell/Profiles/ProfileDecoder.h"
#include "Vell/Profiles/ProfileExportBundle.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vell {

// How much one import takes: its file's size and the profiles it carries. An export of every profile a person
// keeps stays far within both, and what lies within them is read, checked and written in moments.
struct ProfileImportBounds {
    std::size_t maximumBytes = kMaximumProfileImportSize;
    std::size_t maximumProfiles = 500;
};

// An import refused before anything changes, its text saying why to the person: a file beyond the bounds, or a
// path that names no file.
class ProfileImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The profiles of a bundle as an import stores them, each a new one: a fresh id, both dates the import's, its
// name cleaned (ProfileName.h) and its hooks turned off until the person turns each on; with its associations.
struct PreparedProfileImport {
    std::vector<ProfileExportEntry> entries;
    // How many hooks were turned off.
    std::size_t disabledHooks = 0;
};

// The bundle in `file`, read within the bounds and prepared as of `now`. Throws ProfileImportError beyond the
// bounds or for a path that names no regular file, ProfileReadError when the file cannot be read, and
// ProfileDecodingError when the bundle does not decode. Any thread.
PreparedProfileImport prepareProfileImport(const std::filesystem::path& file, WallInstant now,
                                           const ProfileImportBounds& bounds = {});
// The same for a bundle's text, refused beyond the bounds alike; `fileName` names it to the person.
PreparedProfileImport prepareProfileImport(std::string_view bundle, const std::string& fileName, WallInstant now,
                                           const ProfileImportBounds& bounds = {});

}  // namespace vell
