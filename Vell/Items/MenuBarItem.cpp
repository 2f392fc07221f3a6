#include "Vell/Items/MenuBarItem.h"

#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/WindowServer/Bridging.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Items/OwnControlItemWindow.h"
#include "Vell/Items/SystemNamespaceNames.h"
#include "Vell/Items/WindowNamespaceUUIDs.h"

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

// The workspace reports an application without a name with an empty one.
std::optional<std::string> localizedName(const RunningApplication& application) {
    if (application.localizedName.empty()) return std::nullopt;
    return application.localizedName;
}

// The application's bundle identifier, else `fallbackName`, else its name, else the empty namespace.
Namespace applicationNamespace(const RunningApplication& application,
                               const std::optional<std::string>& fallbackName = std::nullopt) {
    auto name = MenuBarItem::bundleIdentifier(application);
    if (!name) name = fallbackName;
    if (!name) name = localizedName(application);
    return name ? Namespace::string(std::move(*name)) : Namespace::null();
}

// The UUID the window got when it was first met, or a new one that it keeps from now on.
Namespace uuidNamespace(WindowID windowID) {
    WindowNamespaceUUIDs& store = WindowNamespaceUUIDs::shared();
    if (const auto stored = store.lookUp(windowID)) return Namespace::uuid(*stored);
    const UUID fresh = UUID::random();
    store.store(windowID, fresh);
    return Namespace::uuid(fresh);
}

// The first that applies: the application's own for its dividers; the source application's; the owning
// application's (its bundle identifier, else the window's owner name, else its name); the owner name of a window
// without application; a UUID kept for the window.
Namespace namespaceOf(const WindowInfo& window, std::optional<ProcessID> sourcePID) {
    Workspace& workspace = PlatformBinding::platform().workspace();
    const auto owner = workspace.runningApplication(window.ownerPID);
    if (isOwnControlItemWindow(window, owner)) return Namespace::ownApp();
    if (sourcePID) {
        if (const auto source = workspace.runningApplication(*sourcePID)) return applicationNamespace(*source);
    }
    if (owner) return applicationNamespace(*owner, window.ownerName);
    if (window.ownerName) return Namespace::string(*window.ownerName);
    return uuidNamespace(window.windowID);
}

// "postMoveEventsToWindowOwner": true unless it holds the flag false.
bool postsMoveEventsToWindowOwner() {
    bool posts = true;
    Defaults::readIfPresent(Defaults::Key::postMoveEventsToWindowOwner, posts);
    return posts;
}

}  // namespace

MenuBarItem::MenuBarItem(const WindowInfo& windowInfo, std::optional<ProcessID> sourcePID)
    : MenuBarItem(windowInfo, sourcePID, 0) {}

MenuBarItem::MenuBarItem(const WindowInfo& windowInfo, std::optional<ProcessID> sourcePID, std::int64_t instanceIndex)
    : tag{namespaceOf(windowInfo, sourcePID), windowInfo.title.value_or(""), windowInfo.windowID, instanceIndex},
      windowID(windowInfo.windowID),
      ownerPID(windowInfo.ownerPID),
      sourcePID(sourcePID),
      bounds(windowInfo.bounds),
      title(windowInfo.title),
      isOnScreen(windowInfo.isOnScreen) {}

std::optional<MenuBarItem> MenuBarItem::ownWindow(WindowID windowID) {
    const auto window = WindowInfo::fromWindowID(Bridging::bound(), windowID);
    if (!window) return std::nullopt;
    return MenuBarItem(*window, getpid());
}

bool MenuBarItem::operator==(const MenuBarItem& other) const {
    return tag == other.tag && windowID == other.windowID && ownerPID == other.ownerPID &&
           sourcePID == other.sourcePID && bounds == other.bounds && title == other.title &&
           isOnScreen == other.isOnScreen;
}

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

std::string MenuBarItem::description() const { return fmt::format("{} ({})", displayName(), tag.description()); }

std::string MenuBarItem::logDescription() const {
    return fmt::format("<{} (windowID: {})>", tag.description(), windowID);
}

bool MenuBarItem::isMovable() const {
    if (!tag.isMovable()) return false;
    if (!tag.isControlCenterGenericItem() || sourcePID) return true;
    return postsMoveEventsToWindowOwner();
}

bool MenuBarItem::isMovableWithResolvedSource() const {
    return tag.isMovable() && (!tag.isControlCenterGenericItem() || sourcePID);
}

bool MenuBarItem::isMovable(std::span<const Rect> screenBounds) const {
    if (!tag.isMovable()) return false;
    if (!tag.isControlCenterGenericItem() || sourcePID) return true;
    if (!postsMoveEventsToWindowOwner()) return false;
    // An unresolved slot is only moved by its window, which must be somewhere the pointer can reach.
    const Point centre{bounds.midX(), bounds.midY()};
    return std::ranges::any_of(screenBounds, [&](const Rect& screen) { return screen.contains(centre); });
}

bool MenuBarItem::isResolvedControlCenterGenericItem() const {
    return tag.isControlCenterGenericItem() && sourcePID.has_value();
}

Rect MenuBarItem::currentBounds() const {
    return Bridging::bound().cgsGetScreenRectForWindow(windowID).value_or(bounds);
}

}  // namespace vell
