#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vell::xpc {

// The executable of the service `serviceName` inside this process's application bundle: the bundle in
// Contents/XPCServices whose identifier is that name, and the executable its Info.plist names in Contents/MacOS.
// Absent when this process runs from outside a bundle or the bundle has no such service.
std::optional<std::filesystem::path> serviceExecutable(std::string_view serviceName);

}  // namespace vell::xpc
