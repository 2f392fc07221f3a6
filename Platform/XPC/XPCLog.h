#pragma once

#include "Platform/Log/SystemLog.h"

#include <string>

namespace vell::xpc {

// The plumbing's own lines in the system log, under this bundle's identifier and the category "XPC". Messages
// name services, processes and reasons, never message contents.
void logXPC(LogLevel level, const std::string& message);

}  // namespace vell::xpc
