#pragma once

#include <optional>
#include <string>

namespace vell {

// What the system's code-signing services tell of a running process's code: the team identifier it is signed
// with, none when it is unsigned, ad-hoc signed or platform code; or, when its code or its signing information
// cannot be obtained, the status that said so.
struct CodeSigningInformation {
    std::optional<std::string> teamIdentifier;

    bool operator==(const CodeSigningInformation&) const = default;
};

struct CodeSigningResult {
    std::optional<CodeSigningInformation> information;  // none when it could not be read
    int status = 0;                                      // the failure's status code, 0 with information

    bool operator==(const CodeSigningResult&) const = default;
};

}  // namespace vell
