#pragma once

#include "Platform/Defaults/FileStamp.h"

#include <filesystem>
#include <string_view>

namespace vell {

// Replaces a file's contents so that readers, and the file left after a crash, have either the old contents or
// the new ones, never a mix: the bytes go to a temporary file beside it, reach the disk, and are renamed over
// it. Creates the folder (owner-only) when missing. Answers the stamp of the file now in place.
// Throws std::system_error; the old file is then untouched and no temporary file is left.
FileStamp replaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Creates the folder and any missing parents; the folder itself, when made here, is for the owner only.
void makePrivateFolder(const std::filesystem::path& folder);

}  // namespace vell
