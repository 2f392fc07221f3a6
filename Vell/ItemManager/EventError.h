#pragma once

#include "Vell/Items/MenuBarItem.h"

#include <exception>
#include <optional>
#include <string>

namespace vell {

// Why a move of a menu-bar item failed. Its description is its log form: "EventError.<case>(item: <tag>)".
class EventError : public std::exception {
public:
    enum class Kind {
        missingItemBounds,
        missingDestinationBounds,
        moveSuperseded,
        dropReverted,
        invalidEventSource,
    };

    EventError(Kind kind, MenuBarItem item);

    static EventError moveSuperseded(MenuBarItem item) { return {Kind::moveSuperseded, std::move(item)}; }

    Kind kind() const { return kind_; }
    const MenuBarItem& item() const { return item_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // Whether the move was never attempted for a reason that needs no one's attention.
    bool isExpected() const;

private:
    Kind kind_;
    MenuBarItem item_;
    std::string description_;
};

// The log form of any error a move may throw: an `EventError`'s description, else the error's own text.
std::string errorDescription(const std::exception_ptr& error);

}  // namespace vell
