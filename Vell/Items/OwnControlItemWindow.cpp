/*
 * Tells the application's own control items from other windows by requiring both a title prefix
 * and a fitting owner.
 */
#include "Vell/Items/OwnControlItemWindow.h"

#include "Vell/Items/SystemNamespaceNames.h"

#include <unistd.h>

#include <string_view>

namespace vell {

namespace {

constexpr std::string_view kControlItemTitlePrefix = "Vell.ControlItem.";

bool hasControlItemTitle(const WindowInfo& window) {
    return window.title && window.title->starts_with(kControlItemTitlePrefix);
}

bool isControlCenter(const std::optional<RunningApplication>& application) {
    return application && application->bundleIdentifier == SystemNamespaceNames::controlCenter;
}

}  // namespace

bool isOwnControlItemWindow(const WindowInfo& window, const std::optional<RunningApplication>& owner) {
    // The process identifier is enough on its own, so a window of this process qualifies even when
    // `owner` is absent.
    return hasControlItemTitle(window) && (window.ownerPID == ::getpid() || isControlCenter(owner));
}

}  // namespace vell
