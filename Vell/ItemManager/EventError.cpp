/*
 * Composes the text of a failed move once, when the error is made, and turns a caught exception of
 * any type into text for the log.
 */
#include "Vell/ItemManager/EventError.h"

namespace vell {

namespace {

std::string caseName(EventError::Kind kind) {
    switch (kind) {
        case EventError::Kind::missingItemBounds: return "missingItemBounds";
        case EventError::Kind::missingDestinationBounds: return "missingDestinationBounds";
        case EventError::Kind::moveSuperseded: return "moveSuperseded";
        case EventError::Kind::dropReverted: return "dropReverted";
        case EventError::Kind::invalidEventSource: return "invalidEventSource";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "cannotComplete";
}

}  // namespace

// The text reads the member item_, not the moved-from parameter, which relies on item_ being
// declared before description_.
EventError::EventError(Kind kind, MenuBarItem item)
    : kind_(kind),
      item_(std::move(item)),
      description_("EventError." + caseName(kind) + "(item: " + item_.tag.description() + ")") {}

bool EventError::isExpected() const {
    return kind_ == Kind::moveSuperseded || kind_ == Kind::missingItemBounds ||
           kind_ == Kind::missingDestinationBounds;
}

std::string errorDescription(const std::exception_ptr& error) {
    try {
        // The pointer must not be null: rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        return eventError.description();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace vell
