#include "Platform/Host/UserAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace vell {

namespace {

std::string textOr(const char* text, std::string fallback) {
    return text ? std::string(text) : std::move(fallback);
}

// The full name is the first comma-separated field of the comment, as the system's account tools write it.
std::string fullNameFromComment(const char* comment) {
    if (!comment) return UserAccount::kUnknown;
    const std::string_view text(comment);
    return std::string(text.substr(0, text.find(',')));
}

}  // namespace

UserAccount UserAccount::current() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return {textOr(found->pw_name, kUnknown), fullNameFromComment(found->pw_gecos), textOr(found->pw_dir, kUnknown)};
}

}  // namespace vell
