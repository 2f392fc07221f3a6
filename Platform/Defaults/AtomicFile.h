#pragma once

#include "Platform/Defaults/FileStamp.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace vell {

// Replaces a file's contents so that readers, and the file left after a crash, have either the old contents or
// the new ones, never a mix: the bytes go to a temporary file beside it ("<name>.saving-XXXXXX", locked while it
// is written), reach the disk, and are renamed over it. A symbolic link is kept: the file it leads to is the one
// replaced, beside it. Creates the folder (owner-only) when missing. Answers the stamp of the file now in place.
// Throws std::system_error; the old file is then untouched and no temporary file is left. A path that leads to
// anything but a regular file (a folder, FIFO or device) is refused rather than replaced.
FileStamp replaceFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Removes the temporary files that writes to this file (or, with the second form, to any file in the folder) left
// when their process ended before renaming them; one still being written is left alone. Answers how many it
// removed. Never fails: what cannot be looked at or removed stays.
std::size_t removeInterruptedWrites(const std::filesystem::path& file);
std::size_t removeInterruptedWritesIn(const std::filesystem::path& folder);

// The file a path leads to through its symbolic links, the path itself when it is none; the path as it stands when
// its links go round in a loop or cannot be read.
std::filesystem::path fileBehindLinks(const std::filesystem::path& path);

// Creates the folder and any missing parents; the folder itself, when made here, is for the owner only.
void makePrivateFolder(const std::filesystem::path& folder);

}  // namespace vell
