/*
 * Opens the executable of a running process and returns it with its path once device and inode
 * numbers show that both lead to one regular file.
 */
#include "Platform/Security/ProcessExecutable.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace vell {

namespace fs = std::filesystem;

std::optional<ProcessExecutable> openProcessExecutable(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const auto link = "/proc/" + std::to_string(pid) + "/exe";
    // Opened before the link is read: the held descriptor keeps the inode in use, so its number
    // cannot pass to another file before the comparison below.
    OwnedFd file(::open(link.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    std::error_code error;
    auto path = fs::read_symlink(link, error);
    if (error || !path.is_absolute()) return std::nullopt;

    // Both names must lead to one file: otherwise the path describes something other than what runs.
    struct stat running {};
    struct stat named {};
    if (::fstat(file.get(), &running) != 0 || ::stat(path.c_str(), &named) != 0) return std::nullopt;
    if (!S_ISREG(running.st_mode) || running.st_dev != named.st_dev || running.st_ino != named.st_ino) {
        return std::nullopt;
    }
    return ProcessExecutable{std::move(path), std::move(file)};
}

}  // namespace vell
