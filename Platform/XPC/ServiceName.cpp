/*
 * Checks service names against a fixed shape and character set; the throwing form runs the same
 * check and quotes the refused name in its error.
 */
#include "Platform/XPC/ServiceName.h"

#include "Platform/XPC/XPCError.h"

#include <algorithm>
#include <string>

namespace vell::xpc {

namespace {

constexpr std::size_t kMaxServiceNameLength = 100;

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool isValidServiceName(std::string_view name) {
    if (name.empty() || name.size() > kMaxServiceNameLength) return false;
    // Rules out empty parts: ".a", "a." and "a..b" fail here, while "a.b" goes on to the character
    // check.
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos) return false;
    if (name.find('.') == std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || isNameCharacter(c); });
}

void requireValidServiceName(std::string_view name) {
    if (!isValidServiceName(name)) throw XPCError(XPCError::Code::invalidServiceName, "\"" + std::string(name) + "\"");
}

}  // namespace vell::xpc
