/*
 * Makes this process the one instance of a service by taking the lock, clearing an old socket file
 * and listening, in that order. The files are registered with endpointFiles while the endpoint
 * lives; its destructor withdraws them and removes them itself.
 */
#include "Platform/XPC/ListeningEndpoint.h"

#include "Platform/Files/RuntimeFolder.h"
#include "Platform/XPC/InstanceLock.h"
#include "Platform/XPC/UnixSocket.h"
#include "Platform/XPC/XPCError.h"

#include <unistd.h>

#include <optional>

namespace vell::xpc {

ListeningEndpoint ListeningEndpoint::open(std::string_view serviceName) {
    auto endpoint = ServiceEndpoint::forService(serviceName);
    std::optional<OwnedFd> lock;
    // Made afresh (forService makes it) when another service, ending, took the directory away in the meantime;
    // once the lock file stands in it, it stays.
    inSharedFolder(
        endpoint.lockPath.parent_path(), [&] { ServiceEndpoint::forService(serviceName); },
        [&] { lock = acquireInstanceLock(endpoint.lockPath); });
    // Stopping here keeps the unlink below away from the socket of the instance that holds the
    // lock.
    if (!lock) throw XPCError(XPCError::Code::serviceAlreadyRunning, std::string(serviceName));
    ::unlink(endpoint.socketPath.c_str());
    auto socket = listenOnUnixSocket(endpoint.socketPath);
    return ListeningEndpoint(std::move(endpoint), std::move(*lock), std::move(socket));
}

// The registration reads endpoint_, so that member must stay declared before files_.
ListeningEndpoint::ListeningEndpoint(ServiceEndpoint endpoint, OwnedFd lock, OwnedFd socket)
    : endpoint_(std::move(endpoint)),
      files_(endpointFiles::add(endpoint_.socketPath, endpoint_.lockPath, endpoint_.lockPath.parent_path())),
      lock_(std::move(lock)),
      socket_(std::move(socket)) {}

ListeningEndpoint::~ListeningEndpoint() {
    // An endpoint that was moved from has no socket and leaves the files to the one that took them
    // over.
    if (!socket_) return;
    endpointFiles::forget(files_);
    endpointFiles::remove(endpoint_.socketPath.c_str(), endpoint_.lockPath.c_str(),
                          endpoint_.lockPath.parent_path().c_str());
}

}  // namespace vell::xpc
