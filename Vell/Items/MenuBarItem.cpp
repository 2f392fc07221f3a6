/*
 * Builds an item from settled facts, compares and describes it, and decides whether it can be
 * moved. The three movability checks start from one rule: the tag must allow it, and a Control
 * Center generic item with a known source process passes. Without a source, two of them go by the
 * setting for posting move events to the window's owner, and the one given screens also wants the
 * item to lie on one.
 */
#include "Vell/Items/MenuBarItem.h"

#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Foundation/Defaults.h"

#include <fmt/format.h>

#include <algorithm>

namespace vell {

namespace {

// "postMoveEventsToWindowOwner": true unless it holds the flag false.
bool postsMoveEventsToWindowOwner() {
    bool posts = true;
    Defaults::readIfPresent(Defaults::Key::postMoveEventsToWindowOwner, posts);
    return posts;
}

}  // namespace

MenuBarItem::MenuBarItem(const MenuBarItemFacts& facts)
    : tag(facts.tag()),
      windowID(facts.window.windowID),
      ownerPID(facts.window.ownerPID),
      sourcePID(facts.sourcePID),
      bounds(facts.window.bounds),
      title(facts.window.title),
      isOnScreen(facts.window.isOnScreen) {}

bool MenuBarItem::operator==(const MenuBarItem& other) const {
    return tag == other.tag && windowID == other.windowID && ownerPID == other.ownerPID &&
           sourcePID == other.sourcePID && bounds == other.bounds && title == other.title &&
           isOnScreen == other.isOnScreen;
}

// Mixes in the fields that operator== compares; a field hashed here but not compared there would
// let equal items hash differently.
std::size_t MenuBarItem::hash() const {
    std::size_t seed = tag.hash();
    hashCombine(seed, windowID);
    hashCombine(seed, ownerPID);
    hashCombine(seed, sourcePID);
    hashCombine(seed, bounds.origin.x);
    hashCombine(seed, bounds.origin.y);
    hashCombine(seed, bounds.size.width);
    hashCombine(seed, bounds.size.height);
    hashCombine(seed, title);
    hashCombine(seed, isOnScreen);
    return seed;
}

std::string MenuBarItem::description(Workspace& workspace) const {
    return fmt::format("{} ({})", displayName(workspace), tag.description());
}

// Leaves the display name out, so it needs no workspace.
std::string MenuBarItem::logDescription() const {
    return fmt::format("<{} (windowID: {})>", tag.description(), windowID);
}

bool MenuBarItem::isMovable() const {
    if (!tag.isMovable()) return false;
    if (!tag.isControlCenterGenericItem() || sourcePID) return true;
    return postsMoveEventsToWindowOwner();
}

// Ignores the setting: a generic item without a source is never movable here.
bool MenuBarItem::isMovableWithResolvedSource() const {
    return tag.isMovable() && (!tag.isControlCenterGenericItem() || sourcePID);
}

bool MenuBarItem::isMovable(std::span<const Rect> screenBounds) const {
    if (!tag.isMovable()) return false;
    if (!tag.isControlCenterGenericItem() || sourcePID) return true;
    if (!postsMoveEventsToWindowOwner()) return false;
    // An unresolved slot is only moved by its window, which must be somewhere the pointer can reach.
    const Point centre{bounds.midX(), bounds.midY()};
    // The centre decides, not the whole frame: an item at x 100 and 24 wide is judged at x 112.
    // With no screens the answer is false.
    return std::ranges::any_of(screenBounds, [&](const Rect& screen) { return screen.contains(centre); });
}

bool MenuBarItem::isResolvedControlCenterGenericItem() const {
    return tag.isControlCenterGenericItem() && sourcePID.has_value();
}

Rect MenuBarItem::currentBounds(const Bridging& bridging) const {
    return bridging.cgsGetScreenRectForWindow(windowID).value_or(bounds);
}

}  // namespace vell
