#include "Platform/XPC/ListeningEndpoint.h"

#include "Platform/XPC/InstanceLock.h"
#include "Platform/XPC/ServiceEndpoint.h"
#include "Platform/XPC/UnixSocket.h"
#include "Platform/XPC/XPCError.h"

#include <unistd.h>

namespace vell::xpc {

ListeningEndpoint ListeningEndpoint::open(std::string_view serviceName) {
    const auto endpoint = ServiceEndpoint::forService(serviceName);
    auto lock = acquireInstanceLock(endpoint.lockPath);
    if (!lock) throw XPCError(XPCError::Code::serviceAlreadyRunning, std::string(serviceName));
    ::unlink(endpoint.socketPath.c_str());
    auto socket = listenOnUnixSocket(endpoint.socketPath);
    return ListeningEndpoint(endpoint.socketPath, std::move(*lock), std::move(socket));
}

ListeningEndpoint::ListeningEndpoint(std::filesystem::path socketPath, OwnedFd lock, OwnedFd socket)
    : socketPath_(std::move(socketPath)), lock_(std::move(lock)), socket_(std::move(socket)) {}

ListeningEndpoint::~ListeningEndpoint() {
    if (socket_) ::unlink(socketPath_.c_str());
}

}  // namespace vell::xpc
