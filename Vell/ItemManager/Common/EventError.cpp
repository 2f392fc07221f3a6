/*
 * Builds the log form of an error once, at construction, and sorts caught failures by kind. The
 * free functions take an exception pointer and rethrow it to learn its type, so they also accept
 * errors that are not an EventError. The sorting functions share one helper that yields no kind
 * for such foreign errors, which makes them all answer false.
 */
#include "Vell/ItemManager/Common/EventError.h"

#include <optional>

namespace vell {

namespace {

// The names go into log lines and must be kept in step with the enum by hand.
std::string caseName(EventError::Kind kind) {
    using Kind = EventError::Kind;
    switch (kind) {
        case Kind::eventCreationFailure: return "eventCreationFailure";
        case Kind::eventOperationTimeout: return "eventOperationTimeout";
        case Kind::itemNotMovable: return "itemNotMovable";
        case Kind::itemResponseTimeout: return "itemResponseTimeout";
        case Kind::missingItemBounds: return "missingItemBounds";
        case Kind::missingDestinationBounds: return "missingDestinationBounds";
        case Kind::menuTrackingActive: return "menuTrackingActive";
        case Kind::ownerUnresponsive: return "ownerUnresponsive";
        case Kind::eventWindowMismatch: return "eventWindowMismatch";
        case Kind::staleDestination: return "staleDestination";
        case Kind::inputPauseTimedOut: return "inputPauseTimedOut";
        case Kind::moveSuperseded: return "moveSuperseded";
        case Kind::dropReverted: return "dropReverted";
        case Kind::moveEngineBusy: return "moveEngineBusy";
        case Kind::moveTimedOut: return "moveTimedOut";
        case Kind::unsafeMovePath: return "unsafeMovePath";
        case Kind::cannotComplete: return "cannotComplete";
        case Kind::invalidEventSource: return "invalidEventSource";
        case Kind::missingMouseLocation: return "missingMouseLocation";
    }
    // Every enumerator returns above; this line only serves a value outside the enum.
    return "cannotComplete";
}

// The kind of a move's error when it is an `EventError`.
std::optional<EventError::Kind> eventErrorKind(const std::exception_ptr& failure) {
    try {
        // The pointer must not be null: rethrowing an empty exception pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const EventError& error) {
        return error.kind();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// The description reads item_, not the parameter, which has been moved from by then. This relies
// on item_ being declared before description_, since members are initialized in declaration order.
EventError::EventError(Kind kind, MenuBarItem item)
    : kind_(kind),
      item_(std::move(item)),
      description_("EventError." + caseName(kind) + "(item: " + item_->tag.description() + ")") {}

EventError::EventError(Kind kind) : kind_(kind), description_("EventError." + caseName(kind)) {}

// A move that gave way to input (inputPauseTimedOut) is deferrable but does not count as expected;
// only moveSuperseded is both.
bool EventError::isExpected() const {
    return kind_ == Kind::moveSuperseded || kind_ == Kind::missingItemBounds ||
           kind_ == Kind::missingDestinationBounds;
}

std::string errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        // This handler must stay ahead of the one for std::exception, its base class, which would
        // otherwise catch first. The member function of the same name gives the person's text
        // instead of this log form.
        return eventError.description();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "unknown error";
    }
}

bool isMoveSuperseded(const std::exception_ptr& failure) {
    // An empty optional never equals a kind, so a foreign error gives false here and in the two
    // functions below.
    return eventErrorKind(failure) == EventError::Kind::moveSuperseded;
}

bool isMoveDeferrable(const std::exception_ptr& failure) {
    const std::optional<EventError::Kind> kind = eventErrorKind(failure);
    return kind == EventError::Kind::inputPauseTimedOut || kind == EventError::Kind::moveSuperseded;
}

bool isMoveUnanswered(const std::exception_ptr& failure) {
    const std::optional<EventError::Kind> kind = eventErrorKind(failure);
    return kind == EventError::Kind::eventOperationTimeout || kind == EventError::Kind::itemResponseTimeout ||
           kind == EventError::Kind::ownerUnresponsive;
}

}  // namespace vell
