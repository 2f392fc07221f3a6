#include "Platform/XPC/PeerProcess.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Newer than this system's headers; older kernels answer ENOPROTOOPT.
#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace vell::xpc {

namespace {

// The pidfd the kernel took at connect time; kernels without one get a pidfd opened now, which leaves only the
// window between connecting and this call for the peer to exit and its pid to be reused.
OwnedFd peerPidfd(int socket, pid_t pid) {
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0) return OwnedFd(pidfd);
    if (errno != ENOPROTOOPT) return OwnedFd();
    return OwnedFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace

bool PeerProcess::holdsItsPid() const { return ::syscall(SYS_pidfd_send_signal, pidfd.get(), 0, nullptr, 0) == 0; }

bool PeerProcess::isExiting() const {
    // A pidfd becomes readable once the process has exited, after it has let go of all it held.
    pollfd exited{pidfd.get(), POLLIN, 0};
    if (::poll(&exited, 1, 0) != 0) return false;
    char target[1];
    const auto link = "/proc/" + std::to_string(pid) + "/exe";
    return ::readlink(link.c_str(), target, sizeof target) < 0 && errno == ENOENT;
}

std::optional<PeerProcess> peerProcess(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0) {
        return std::nullopt;
    }
    auto pidfd = peerPidfd(socket, credentials.pid);
    if (!pidfd) return std::nullopt;
    return PeerProcess{credentials.uid, credentials.pid, std::move(pidfd)};
}

}  // namespace vell::xpc
