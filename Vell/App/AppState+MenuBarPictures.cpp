/*
 * Answers questions about the Zel bar and the average colour by asking the menu bar manager. While
 * there is no manager, the answers are nullopt or an empty subscription, so callers need no check
 * of their own.
 */
#include "Vell/App/AppState.h"

namespace vell {

std::optional<DisplayID> AppState::zelBarDisplayID() const {
    if (!menuBarManager_) return std::nullopt;
    const std::optional<Screen> screen = menuBarManager_->zelBarPanel().screen();
    return screen ? std::optional(screen->displayID) : std::nullopt;
}

std::optional<MenuBarSectionName> AppState::zelBarSection() const {
    return menuBarManager_ ? menuBarManager_->zelBarPanel().currentSection() : std::nullopt;
}

Subscription AppState::observeAverageColor(
    std::function<void(const std::optional<MenuBarAverageColorInfo>&)> observer) {
    if (!menuBarManager_) return {};
    return menuBarManager_->averageColorInfo.publisher().sink(std::move(observer));
}

}  // namespace vell
