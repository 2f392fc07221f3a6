#pragma once

#include "Shared/Lorvick/UIElement.h"

#include <exception>
#include <optional>

namespace vell {
class Bridging;
struct MenuBarItem;
}

// Presses a menu-bar item through the accessibility interface, as a left click would. Every element it uses
// gets a 0.25 s messaging time-out; its calls are synchronous, on the main thread.
namespace vell::AXItemActivator {

class ActivationError : public std::exception {
public:
    enum class Kind {
        // No accessibility element could be found for the item.
        elementNotFound,
        // The element has no readable frame, or its frame, grown by 10 points on every side, misses the item.
        frameMismatch,
        // The press reported an error and no reaction was seen at once.
        actionFailed,
    };

    explicit ActivationError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    // "ActivationError.<case>".
    const char* what() const noexcept override;
    bool operator==(const ActivationError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// The item's element: the one at the centre of its bounds when it belongs to the item's owner or source process
// (so that a window of another application, or a neighbouring item under slightly stale bounds, is never taken),
// else the first child of the source's (else the owner's) status-item bar whose frame holds the centre.
std::optional<lorvick::UIElement> findElement(const MenuBarItem& item);

// Finds the element, checks its frame against the item's bounds and performs "AXPress" on it. A press that
// reports an error still counts as done when one immediate look sees the item react. Throws ActivationError.
void activate(const Bridging& bridging, const MenuBarItem& item);

}  // namespace vell::AXItemActivator
