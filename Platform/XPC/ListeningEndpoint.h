#pragma once

#include "Platform/Files/OwnedFd.h"
#include "Platform/XPC/EndpointFiles.h"
#include "Platform/XPC/ServiceEndpoint.h"

#include <filesystem>
#include <string_view>

namespace vell::xpc {

// A service's endpoint while this process serves it: the instance lock and the listening socket.
class ListeningEndpoint {
public:
    // Becomes the one running instance of the service and listens at its socket, replacing the file an earlier
    // instance may have left behind (safe: nobody else can hold the lock meanwhile). Throws XPCError:
    // serviceAlreadyRunning while another process serves the name; invalidServiceName, unsafeRuntimeDirectory,
    // endpointUnavailable.
    static ListeningEndpoint open(std::string_view serviceName);

    ListeningEndpoint(ListeningEndpoint&&) noexcept = default;
    ListeningEndpoint& operator=(ListeningEndpoint&&) = delete;
    // Removes the socket and lock files while still holding the lock, so it never removes another instance's, and
    // the runtime directory when that leaves it empty.
    ~ListeningEndpoint();

    int socket() const { return socket_.get(); }

private:
    ListeningEndpoint(ServiceEndpoint endpoint, OwnedFd lock, OwnedFd socket);

    ServiceEndpoint endpoint_;
    endpointFiles::Id files_;
    OwnedFd lock_;  // declared before the socket: released last
    OwnedFd socket_;
};

}  // namespace vell::xpc
