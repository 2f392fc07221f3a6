/*
 * Composes the single line that what() returns, while kind, path and description stay available
 * separately, so that a catcher can rebuild the error with a longer path.
 */
#include "Shared/Messages/MessageDecodingError.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vell {
namespace {

const char* kindName(MessageDecodingError::Kind kind) {
    switch (kind) {
        case MessageDecodingError::Kind::typeMismatch: return "typeMismatch";
        case MessageDecodingError::Kind::keyNotFound: return "keyNotFound";
        case MessageDecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    // Reached only for a value outside the enumerators, as the switch has no default.
    return "unknown";
}

// "keyNotFound at captureBatch._0.requestID: No value for key "requestID"."; the place is left out at the top.
std::string errorText(MessageDecodingError::Kind kind, const std::vector<std::string>& codingPath,
                      const std::string& debugDescription) {
    if (codingPath.empty()) return fmt::format("{}: {}", kindName(kind), debugDescription);
    return fmt::format("{} at {}: {}", kindName(kind), fmt::join(codingPath, "."), debugDescription);
}

}  // namespace

// The base class is initialised before the members, so errorText reads the parameters while they
// are still whole; the moves come after.
MessageDecodingError::MessageDecodingError(Kind kind, std::vector<std::string> codingPath, std::string debugDescription)
    : std::runtime_error(errorText(kind, codingPath, debugDescription)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)) {}

}  // namespace vell
