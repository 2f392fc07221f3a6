#pragma once

#include "Vell/Items/MenuBarItem.h"

#include <exception>
#include <optional>
#include <string>

namespace vell {

class Workspace;

// Why posting, clicking or moving failed. Its description is its log form: "EventError.<case>(item: <tag>)", or
// "EventError.<case>" for the kinds that concern no item; its error description and recovery suggestion are what
// the person is shown (EventError+Texts.cpp).
class EventError : public std::exception {
public:
    enum class Kind {
        eventCreationFailure,
        eventOperationTimeout,
        itemNotMovable,
        itemResponseTimeout,
        missingItemBounds,
        missingDestinationBounds,
        menuTrackingActive,
        ownerUnresponsive,
        eventWindowMismatch,
        staleDestination,
        inputPauseTimedOut,
        moveSuperseded,
        dropReverted,
        moveEngineBusy,
        moveTimedOut,
        unsafeMovePath,
        // These three concern no item.
        cannotComplete,
        invalidEventSource,
        missingMouseLocation,
    };

    EventError(Kind kind, MenuBarItem item);
    // One of the three kinds that concern no item.
    explicit EventError(Kind kind);

    static EventError moveSuperseded(MenuBarItem item) { return {Kind::moveSuperseded, std::move(item)}; }

    Kind kind() const { return kind_; }
    // The item concerned; none for the three kinds that concern no item.
    const std::optional<MenuBarItem>& item() const { return item_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }
    // One sentence naming the item by its display name in double quotation marks, with no full stop.
    std::string errorDescription(Workspace& workspace) const;
    // The advice shown under it; none for `itemNotMovable`. For `dropReverted` it depends on whether the item's
    // source process runs now without a bundle identifier, so it is worked out at each reading.
    std::optional<std::string> recoverySuggestion(Workspace& workspace) const;

    // Whether the move was never attempted for a reason that needs no one's attention.
    bool isExpected() const;

private:
    Kind kind_;
    std::optional<MenuBarItem> item_;
    std::string description_;
};

// The log form of any error a move may throw: an `EventError`'s description, else the error's own text.
std::string errorDescription(const std::exception_ptr& error);
// Whether a move's error says that another move overtook it.
bool isMoveSuperseded(const std::exception_ptr& failure);
// Whether a move's error says that it gave way to the person's input or to a newer move, and may be made later.
bool isMoveDeferrable(const std::exception_ptr& failure);
// Whether a move's error says that its round trip timed out or its owner did not answer; the move transaction
// has counted such a failure already.
bool isMoveUnanswered(const std::exception_ptr& failure);

}  // namespace vell
