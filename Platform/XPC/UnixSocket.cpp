/*
 * Makes the Unix stream sockets for both ends of a service connection from shared address and
 * socket helpers. The connecting side returns the errno for its caller to judge, while the
 * listening side throws.
 */
#include "Platform/XPC/UnixSocket.h"

#include "Platform/XPC/XPCError.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace vell::xpc {

namespace {

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto& text = path.native();
    // The path needs room for its terminating null: with Linux's 108-byte sun_path, 107 characters
    // fit and 108 are refused.
    if (text.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

OwnedFd streamSocket() { return OwnedFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

[[noreturn]] void failToListen(const std::filesystem::path& path, const char* step) {
    throw XPCError(XPCError::Code::endpointUnavailable,
                   std::string(step) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

ConnectAttempt connectUnixSocket(const std::filesystem::path& path) {
    const auto address = socketAddress(path);
    if (!address) return {OwnedFd(), ENAMETOOLONG};
    auto socket = streamSocket();
    if (!socket) return {OwnedFd(), errno};
    // A non-blocking connect on a Unix socket completes at once or fails, with EAGAIN when the
    // listener's queue is full, so there is no connection in progress to wait for.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
        return {OwnedFd(), errno};
    return {std::move(socket), 0};
}

OwnedFd listenOnUnixSocket(const std::filesystem::path& path) {
    const auto address = socketAddress(path);
    if (!address) {
        // No system call failed here, so errno is set by hand for failToListen to read.
        errno = ENAMETOOLONG;
        failToListen(path, "cannot bind");
    }
    auto socket = streamSocket();
    if (!socket) failToListen(path, "cannot make a socket for");
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        failToListen(path, "cannot bind");
    }
    if (::listen(socket.get(), SOMAXCONN) != 0) failToListen(path, "cannot listen at");
    return socket;
}

}  // namespace vell::xpc
