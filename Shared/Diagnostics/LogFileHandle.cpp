/*
 * Opens a log file for appending by way of a descriptor of its folder, then writes and measures it
 * through its own descriptor alone, so renaming the path does not disturb an open log.
 */
#include "Shared/Diagnostics/LogFileHandle.h"

#include "Platform/Files/LastError.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {

std::unique_ptr<LogFileHandle> LogFileHandle::openAppending(const std::filesystem::path& folder, const std::string& name) {
    // A slash or ".." would lead openat out of the folder, and O_NOFOLLOW guards only the last
    // component of a path.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        throw std::system_error(EINVAL, std::generic_category(), "log file name");
    }
    const OwnedFd folderHandle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderHandle) throwLastError("open log folder");
    OwnedFd descriptor(
        ::openat(folderHandle.get(), name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!descriptor) throwLastError("open log file");
    return std::make_unique<LogFileHandle>(std::move(descriptor));
}

void LogFileHandle::write(std::string_view bytes) {
    // The kernel may take only part of the text: of 100 bytes with 60 accepted, the next round
    // offers the remaining 40. An interrupted call is simply repeated.
    while (!bytes.empty()) {
        const auto written = ::write(descriptor_.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::optional<std::uint64_t> LogFileHandle::size() const {
    struct stat status {};
    if (::fstat(descriptor_.get(), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace vell
