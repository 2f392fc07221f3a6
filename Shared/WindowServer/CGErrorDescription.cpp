/*
 * Builds the error text for log messages by joining the numeric code to a suffix that already
 * carries the colon and the space.
 */
#include "Shared/WindowServer/CGErrorDescription.h"

#include <string_view>

namespace vell {

namespace {

std::string_view suffix(CGError error) {
    switch (error) {
        case CGError::success: return ": success";
        case CGError::failure: return ": failure";
        case CGError::illegalArgument: return ": illegalArgument";
        case CGError::invalidConnection: return ": invalidConnection";
        case CGError::invalidContext: return ": invalidContext";
        case CGError::cannotComplete: return ": cannotComplete";
        case CGError::notImplemented: return ": notImplemented";
        case CGError::rangeCheck: return ": rangeCheck";
        case CGError::typeCheck: return ": typeCheck";
        case CGError::invalidOperation: return ": invalidOperation";
        case CGError::noneAvailable: return ": noneAvailable";
    }
    // Reached by codes that match no enumerator. The switch has no default case, so compilers can
    // warn when a new enumerator is left out.
    return ": unknown";
}

}  // namespace

std::string description(CGError error) {
    return std::to_string(static_cast<std::int32_t>(error)) + std::string(suffix(error));
}

}  // namespace vell
