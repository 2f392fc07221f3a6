/*
 * Builds the description of an AXError once, at construction: the code is mapped to a fixed name
 * and prefixed, so attributeUnsupported becomes "AXError.AttributeUnsupported".
 */
#include "Shared/Lorvick/AXError.h"

namespace vell::lorvick {

namespace {

// The views point at string literals, which live as long as the program, so they can be returned
// freely.
std::string_view nameOf(AXErrorCode code) {
    // Without a default branch, a compiler that warns about unhandled enumerators can point out a
    // code added without a name.
    switch (code) {
        case AXErrorCode::success: return "Success";
        case AXErrorCode::failure: return "Failure";
        case AXErrorCode::illegalArgument: return "IllegalArgument";
        case AXErrorCode::invalidUIElement: return "InvalidUIElement";
        case AXErrorCode::invalidUIElementObserver: return "InvalidUIElementObserver";
        case AXErrorCode::cannotComplete: return "CannotComplete";
        case AXErrorCode::attributeUnsupported: return "AttributeUnsupported";
        case AXErrorCode::actionUnsupported: return "ActionUnsupported";
        case AXErrorCode::notificationUnsupported: return "NotificationUnsupported";
        case AXErrorCode::notImplemented: return "NotImplemented";
        case AXErrorCode::notificationAlreadyRegistered: return "NotificationAlreadyRegistered";
        case AXErrorCode::notificationNotRegistered: return "NotificationNotRegistered";
        case AXErrorCode::apiDisabled: return "APIDisabled";
        case AXErrorCode::noValue: return "NoValue";
        case AXErrorCode::parameterizedAttributeUnsupported: return "ParameterizedAttributeUnsupported";
        case AXErrorCode::notEnoughPrecision: return "NotEnoughPrecision";
    }
    // Reached by a value that matches no case, as an integer cast to the enumeration may be. The
    // description then lacks the number, but code_ still holds it.
    return "<Unknown>";
}

}  // namespace

// Reads the parameter rather than code_, so the result does not depend on the order in which the
// members are initialized.
AXError::AXError(AXErrorCode code) : code_(code), description_("AXError." + std::string(nameOf(code))) {}

}  // namespace vell::lorvick
