#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace vell {

// Identifies one version of a file cheaply. Every atomic write puts a new file (a new inode) in place, so a
// changed stamp means changed contents without reading them.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStampOf(const struct stat& status);

// The stamp of the file at the path, or nullopt when there is none that can be seen.
std::optional<FileStamp> fileStampAt(const std::filesystem::path& path);

}  // namespace vell
