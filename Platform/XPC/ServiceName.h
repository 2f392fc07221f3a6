#pragma once

#include <string_view>

namespace vell::xpc {

// Reverse-DNS service names such as "com.dravik.Vell.Pellis": two or more non-empty parts separated by dots,
// made of letters, digits, '-' and '_', 100 characters at most. Names become file names in the runtime
// directory, so nothing else is allowed in them.
bool isValidServiceName(std::string_view name);

// Throws XPCError(invalidServiceName) naming `name` when it is not a valid service name.
void requireValidServiceName(std::string_view name);

}  // namespace vell::xpc
