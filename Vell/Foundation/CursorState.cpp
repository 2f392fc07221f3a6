/*
 * Defines the process-wide cursor state and log, each built on first use, and the text form of
 * platform error codes.
 */
#include "Vell/Foundation/CursorState.h"

namespace vell::MouseHelpers {

CursorState& CursorState::shared() {
    static CursorState state;
    return state;
}

const DiagLog& mouseHelpersLog() {
    static const DiagLog log("MouseHelpers");
    return log;
}

std::string errorCodeText(CGError error) { return std::to_string(static_cast<std::int32_t>(error)); }

}  // namespace vell::MouseHelpers
