#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Screens/Screens.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Settings/AdvancedSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vell {

namespace {

// A hidden divider's length, and each spacer's: enough to push the items left of it off a screen.
constexpr double kPushingLength = 10000;
// Screens up to this wide are cleared by the divider alone.
constexpr double kSpacerFreeWidth = 5120;
constexpr double kSpacerWidthFactor = 3;
// The width assumed when no screen is known.
constexpr double kWidthWithoutScreens = 6000;
constexpr double kCollapsedLength = 0;
constexpr double kCollapsedWindowWidth = 1;
// While the person drags an item, a collapsed divider stays a thin visible mark to drop beside.
constexpr double kDraggingLength = 3;
constexpr double kDraggingWindowWidth = 3;

}  // namespace

bool ControlItem::isPushing() const {
    return identifier_ != Identifier::visible && state.get() == HidingState::hideSection;
}

void ControlItem::updateLength(bool occupiesSpace) {
    requireMainActor();
    StatusItemWrites& item = storage().writes();
    if (occupiesSpace) {
        item.setWidthConstraintActive(true);
        item.setLength(isPushing() ? kPushingLength : kVariableStatusItemLength);
        updateSpacerItems(isPushing());
        return;
    }
    removeSpacerItems();
    const bool dragging = dependencies_.advanced.showAllSectionsOnUserDrag.get() &&
                          dependencies_.application.draggingMenuBarItem().get();
    item.setWidthConstraintActive(false);
    item.setLength(dragging ? kDraggingLength : kCollapsedLength);
    setWindowWidth(dragging ? kDraggingWindowWidth : kCollapsedWindowWidth);
}

void ControlItem::collapse() {
    StatusItemWrites& item = storage().writes();
    item.setWidthConstraintActive(false);
    item.setLength(kCollapsedLength);
    setWindowWidth(kCollapsedWindowWidth);
}

// While the width constraint is off, the window keeps the content width last set.
void ControlItem::setWindowWidth(double width) { storage().writes().setContentWidth(width); }

void ControlItem::updateSpacerItems(bool needed) {
    if (!needed || identifier_ == Identifier::visible) {
        removeSpacerItems();
        return;
    }
    const std::size_t count = spacerItemCount();
    if (spacerItems_.size() != count) {
        removeSpacerItems();
        for (std::size_t index = 0; index < count; ++index) spacerItems_.push_back(makeSpacerItem(index));
        // Nothing else writes a spacer's length.
        for (const auto& spacer : spacerItems_) spacer->setLength(kPushingLength);
    }
}

std::size_t ControlItem::spacerItemCount() const {
    requireMainActor();
    const std::vector<Screen> screens = dependencies_.screens.screens();
    double widest = kWidthWithoutScreens;
    if (!screens.empty()) {
        widest = std::ranges::max(screens, {}, [](const Screen& screen) { return screen.frame.width(); }).frame.width();
        if (widest <= kSpacerFreeWidth) return 0;
    }
    const double excess = kSpacerWidthFactor * widest - kPushingLength;
    return excess <= 0 ? 0 : static_cast<std::size_t>(std::ceil(excess / kPushingLength));
}

std::unique_ptr<StatusItem> ControlItem::makeSpacerItem(std::size_t index) {
    auto spacer = dependencies_.statusBar.statusItem(kCreationLength);
    spacer->setAutosaveName(std::string(autosaveName()) + ".Spacer." + std::to_string(index));
    spacer->setButton(StatusItemButton{.title = "", .image = std::nullopt, .isEnabled = false,
                                       .appearsDisabled = true, .alphaValue = 0});
    return spacer;
}

void ControlItem::removeSpacerItems() {
    for (const auto& spacer : spacerItems_) dependencies_.statusBar.removeStatusItem(*spacer);
    spacerItems_.clear();
}

}  // namespace vell
