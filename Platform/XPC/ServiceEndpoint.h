#pragma once

#include <filesystem>
#include <string_view>

namespace vell::xpc {

// Where a service is reached, and what its one running instance holds, in the runtime directory.
struct ServiceEndpoint {
    std::filesystem::path socketPath;  // <name>.socket: the listening socket
    std::filesystem::path lockPath;    // <name>.lock: locked by the running instance for its whole life

    // Throws XPCError: invalidServiceName, unsafeRuntimeDirectory.
    static ServiceEndpoint forService(std::string_view serviceName);
};

}  // namespace vell::xpc
