#pragma once

#include <string>

namespace vell {

// The user running the process, as the password database has it: the account (short) name, the full name and
// the home folder; each "unknown" when the database cannot say.
struct UserAccount {
    static constexpr const char* kUnknown = "unknown";

    std::string shortName = kUnknown;
    std::string fullName = kUnknown;
    std::string homeDirectory = kUnknown;

    bool operator==(const UserAccount&) const = default;

    // The entry of the process's real user.
    static UserAccount current();
};

}  // namespace vell
