#include "Platform/XPC/InstanceLock.h"

#include "Platform/XPC/XPCError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vell::xpc {

namespace {

// Whether the open file is still the one at `lockPath`: an instance removes its lock file as it ends, while still
// holding the lock, so a file opened just before that is locked in vain and a new one must be taken.
bool standsAtItsPath(const OwnedFd& lock, const std::filesystem::path& lockPath) {
    struct stat held {};
    struct stat named {};
    return ::fstat(lock.get(), &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

std::optional<OwnedFd> acquireInstanceLock(const std::filesystem::path& lockPath) {
    for (;;) {
        OwnedFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock) {
            throw XPCError(XPCError::Code::endpointUnavailable,
                           "cannot open " + lockPath.string() + ": " + std::strerror(errno));
        }
        while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return std::nullopt;
            if (errno != EINTR) {
                throw XPCError(XPCError::Code::endpointUnavailable,
                               "cannot lock " + lockPath.string() + ": " + std::strerror(errno));
            }
        }
        if (standsAtItsPath(lock, lockPath)) return lock;
    }
}

}  // namespace vell::xpc
