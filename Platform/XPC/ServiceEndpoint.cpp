/*
 * Checks the name before it becomes part of a path, then puts both files in the runtime directory,
 * which runtimeDirectory makes when missing.
 */
#include "Platform/XPC/ServiceEndpoint.h"

#include "Platform/XPC/RuntimeDirectory.h"
#include "Platform/XPC/ServiceName.h"

#include <string>

namespace vell::xpc {

ServiceEndpoint ServiceEndpoint::forService(std::string_view serviceName) {
    requireValidServiceName(serviceName);
    const auto directory = runtimeDirectory();
    const std::string name(serviceName);
    return {directory / (name + ".socket"), directory / (name + ".lock")};
}

}  // namespace vell::xpc
