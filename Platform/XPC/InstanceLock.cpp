#include "Platform/XPC/InstanceLock.h"

#include "Platform/XPC/XPCError.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace vell::xpc {

std::optional<OwnedFd> acquireInstanceLock(const std::filesystem::path& lockPath) {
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
    return lock;
}

}  // namespace vell::xpc
