/*
 * Presses a menu-bar item through its accessibility element: the element is found, its frame
 * checked against the item's bounds, and only then pressed. A press that reports success ends the
 * matter; one that reports failure is judged by whether the item reacted since the snapshot.
 */
#include "Vell/ItemManager/Clicks/AXItemActivator.h"

#include "Vell/ItemManager/Clicks/ClickReactionVerifier.h"
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"
#include "Vell/Items/MenuBarItem.h"

#include <algorithm>

namespace vell::AXItemActivator {

namespace {

using lorvick::UIElement;
using ItemAccessibility::centreOf;
using Kind = ActivationError::Kind;

// How far an element's frame may stand off the item's bounds, on every side.
constexpr double kFrameTolerance = 10;

bool belongsToItem(const UIElement& element, const MenuBarItem& item) {
    const auto process = ItemAccessibility::processOf(element);
    // The second comparison is between optionals: process holds a value here, so an empty
    // sourcePID never matches.
    return process && (*process == item.ownerPID || process == item.sourcePID);
}

Rect grown(const Rect& rect, double by) {
    // The origin moves by the margin and the size grows by twice that: a span from 100 to 120
    // grown by 10 runs from 90 to 130.
    return makeRect(rect.minX() - by, rect.minY() - by, rect.width() + 2 * by, rect.height() + 2 * by);
}

}  // namespace

const char* ActivationError::what() const noexcept {
    switch (kind_) {
        case Kind::elementNotFound: return "ActivationError.elementNotFound";
        case Kind::frameMismatch: return "ActivationError.frameMismatch";
        case Kind::actionFailed: return "ActivationError.actionFailed";
    }
    return "ActivationError";
}

std::optional<UIElement> findElement(const MenuBarItem& item) {
    const Point centre = centreOf(item.bounds);
    if (auto hit = ItemAccessibility::elementAt(centre); hit && belongsToItem(*hit, item)) return hit;
    // Reached also when the element at the centre belongs to another process, for instance a
    // window lying over the bar.
    const auto children = ItemAccessibility::extrasMenuBarItems(item.process());
    const auto holder = std::find_if(children.begin(), children.end(), [&](const UIElement& child) {
        return ItemAccessibility::frame(child).value_or(Rect{}).contains(centre);
    });
    if (holder == children.end()) return std::nullopt;
    return *holder;
}

void activate(const Bridging& bridging, const MenuBarItem& item) {
    const auto element = findElement(item);
    if (!element) throw ActivationError(Kind::elementNotFound);
    const auto frame = ItemAccessibility::frame(ItemAccessibility::bounded(*element));
    if (!frame || !grown(*frame, kFrameTolerance).intersects(item.bounds)) throw ActivationError(Kind::frameMismatch);
    // Taken before the press, so that detectReaction has the earlier state to compare with.
    const auto snapshot = ClickReactionVerifier::snapshot(bridging, item);
    if (ItemAccessibility::press(*element)) return;
    if (ClickReactionVerifier::detectReaction(bridging, snapshot)) return;
    throw ActivationError(Kind::actionFailed);
}

}  // namespace vell::AXItemActivator
