/*
 * Condenses a stat result into the values that tell one version of a file from another.
 */
#include "Platform/Defaults/FileStamp.h"

namespace vell {

FileStamp fileStampOf(const struct stat& status) {
    constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
    return FileStamp{
        .device = static_cast<std::uint64_t>(status.st_dev),
        .inode = static_cast<std::uint64_t>(status.st_ino),
        .size = static_cast<std::int64_t>(status.st_size),
        .modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanosecondsPerSecond +
                               status.st_mtim.tv_nsec,
    };
}

std::optional<FileStamp> fileStampAt(const std::filesystem::path& path) {
    struct stat status {};
    // Follows symbolic links, so the stamp describes the file they lead to. A failure of any kind,
    // not just a missing file, gives no stamp.
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return fileStampOf(status);
}

}  // namespace vell
