/*
 * Holds windows by number in a map and their stacking as a separate list of numbers, frontmost
 * first. Each number in the list needs its window in the map, since the searches by level and by
 * point look it up with at(). The listener is called once the map and the list agree again.
 */
#include "Simulator/Model/WindowStack.h"

#include <algorithm>
#include <set>

namespace vell::sim {

WindowNumber WindowStack::add(Window window) {
    window.number = nextNumber_++;
    const WindowNumber number = window.number;
    const WindowLevel level = window.level;
    windows_.emplace(number, std::move(window));
    insertAtFrontOfLevel(number, level);
    tellOrderChanged();
    return number;
}

void WindowStack::remove(WindowNumber number) {
    windows_.erase(number);
    if (std::erase(order_, number) > 0) tellOrderChanged();
}

Window* WindowStack::find(WindowNumber number) {
    const auto found = windows_.find(number);
    return found == windows_.end() ? nullptr : &found->second;
}

const Window* WindowStack::find(WindowNumber number) const {
    const auto found = windows_.find(number);
    return found == windows_.end() ? nullptr : &found->second;
}

void WindowStack::raise(WindowNumber number) {
    const Window* window = find(number);
    if (!window) return;
    // Kept for comparison: raising a window already at the front of its level puts it back in the
    // same place, and the listener is not called.
    const std::vector<WindowNumber> before = order_;
    std::erase(order_, number);
    insertAtFrontOfLevel(number, window->level);
    if (order_ != before) tellOrderChanged();
}

void WindowStack::restack(const std::vector<WindowNumber>& frontFirst) {
    const std::set<WindowNumber> moving(frontFirst.begin(), frontFirst.end());
    auto next = frontFirst.begin();
    bool changed = false;
    // Only the places held by the given windows are refilled. With 103, 102, 101, 100 stacked and
    // 100, 102 given, the result is 103, 100, 101, 102.
    for (auto& number : order_) {
        if (!moving.contains(number) || next == frontFirst.end()) continue;
        changed = changed || number != *next;
        number = *next++;
    }
    if (changed) tellOrderChanged();
}

void WindowStack::tellOrderChanged() const {
    if (orderChanged_) orderChanged_();
}

const Window* WindowStack::windowAt(Point point) const {
    for (const WindowNumber number : order_) {
        const Window& window = windows_.at(number);
        if (window.onScreen && !window.ignoresMouseEvents && window.bounds.contains(point)) return &window;
    }
    return nullptr;
}

void WindowStack::insertAtFrontOfLevel(WindowNumber number, WindowLevel level) {
    // The first window at the same or a lower level marks the place: among levels 25, 0, 0 a
    // window at 0 goes second. With no such window it goes to the back.
    const auto position = std::find_if(order_.begin(), order_.end(),
                                       [&](WindowNumber other) { return windows_.at(other).level <= level; });
    order_.insert(position, number);
}

}  // namespace vell::sim
