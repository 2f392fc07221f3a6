#include "Vell/Items/OwnControlItemWindow.h"

#include "Vell/Items/ItemPlatform.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <unistd.h>

#include <string_view>

namespace vell {

namespace {

constexpr std::string_view kControlItemTitlePrefix = "Vell.ControlItem.";

bool hasControlItemTitle(const WindowInfo& window) {
    return window.title && window.title->starts_with(kControlItemTitlePrefix);
}

}  // namespace

bool isOwnControlItemWindow(const WindowInfo& window, const std::optional<RunningApplication>& owner) {
    if (!hasControlItemTitle(window)) return false;
    if (window.ownerPID == ::getpid()) return true;
    return owner && owner->bundleIdentifier == SystemNamespaceNames::controlCenter;
}

bool isOwnControlItemWindow(const WindowInfo& window) {
    if (!hasControlItemTitle(window)) return false;
    if (window.ownerPID == ::getpid()) return true;
    return isOwnControlItemWindow(window, Items::platform().workspace.runningApplication(window.ownerPID));
}

}  // namespace vell
