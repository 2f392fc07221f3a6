#pragma once

#include "Simulator/Model/Window.h"

#include <functional>
#include <map>
#include <vector>

namespace vell::sim {

// Every window of the window server, numbered and stacked. Higher levels stack in front of lower ones; a new
// or raised window goes to the front of its level.
class WindowStack {
public:
    // Told after every change of the stack's order: a window added, removed, raised or restacked.
    using OrderChanged = std::function<void()>;

    explicit WindowStack(OrderChanged orderChanged = {}) : orderChanged_(std::move(orderChanged)) {}

    // Gives the window the next free number and stacks it; returns the number.
    WindowNumber add(Window window);
    void remove(WindowNumber number);

    Window* find(WindowNumber number);
    const Window* find(WindowNumber number) const;

    // Window numbers, frontmost first.
    const std::vector<WindowNumber>& frontToBack() const { return order_; }
    std::size_t count() const { return order_.size(); }

    void raise(WindowNumber number);
    // Restacks the given windows in the given order (front first) where they stand, keeping the rest.
    void restack(const std::vector<WindowNumber>& frontFirst);

    // The frontmost on-screen window containing the point that does not ignore mouse events, or nullptr.
    const Window* windowAt(Point point) const;

private:
    void insertAtFrontOfLevel(WindowNumber number, WindowLevel level);
    void tellOrderChanged() const;

    OrderChanged orderChanged_;
    std::map<WindowNumber, Window> windows_;
    std::vector<WindowNumber> order_;
    WindowNumber nextNumber_ = 100;
};

}  // namespace vell::sim
