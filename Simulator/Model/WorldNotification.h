#pragma once

#include "Platform/Coding/Json.h"
#include <string>
#include <string_view>

namespace vell::sim {

// Something that happened in the world that processes may be told about. `info` carries "pid" for the
// application notifications; "item", "pid", "button" and "event" (the event as it came) for a press on, or a
// release over, a status item without a menu.
struct WorldNotification {
    std::string name;
    nlohmann::json info = nlohmann::json::object();
};

namespace notifications {
inline constexpr std::string_view didLaunchApplication = "didLaunchApplication";
inline constexpr std::string_view didTerminateApplication = "didTerminateApplication";
inline constexpr std::string_view didActivateApplication = "didActivateApplication";
inline constexpr std::string_view didDeactivateApplication = "didDeactivateApplication";
inline constexpr std::string_view activeSpaceDidChange = "activeSpaceDidChange";
// "path": the mount point of the volume mounted, unmounted or renamed (its new one).
inline constexpr std::string_view didMount = "didMount";
inline constexpr std::string_view didUnmount = "didUnmount";
inline constexpr std::string_view didRenameVolume = "didRenameVolume";
// "satisfied": whether the network path is now.
inline constexpr std::string_view networkPathDidChange = "networkPathDidChange";
// "permission" ("focusStatus" or "location") and "bundleIdentifier": the person decided for that application.
inline constexpr std::string_view authorizationDidChange = "authorizationDidChange";
// "latitude" and "longitude" of where the Mac is found now, or "failed": true while it cannot be.
inline constexpr std::string_view locationDidChange = "locationDidChange";
inline constexpr std::string_view screenParametersDidChange = "screenParametersDidChange";
// "options": the system's presentation options now.
inline constexpr std::string_view presentationOptionsDidChange = "presentationOptionsDidChange";
// "level": "warning" or "critical".
inline constexpr std::string_view memoryPressure = "memoryPressure";
// "reduceMotion" and "reduceTransparency": the person's choices now.
inline constexpr std::string_view accessibilityDisplayOptionsDidChange = "accessibilityDisplayOptionsDidChange";
// The switch between light and dark appearance, under the name the distributed notification centre gives it.
inline constexpr std::string_view appleInterfaceThemeChanged = "AppleInterfaceThemeChangedNotification";
// "name", "userInfo" and "pid" (the sender) of a process's distributed notification.
inline constexpr std::string_view distributedNotification = "distributedNotification";
// A power source came, went or changed.
inline constexpr std::string_view powerSourcesDidChange = "powerSourcesDidChange";
// Low Power Mode and the thermal state, under the names the process information gives their notifications.
inline constexpr std::string_view powerStateDidChange = "NSProcessInfoPowerStateDidChangeNotification";
inline constexpr std::string_view thermalStateDidChange = "NSProcessInfoThermalStateDidChangeNotification";
// "keys": the system-configuration store's keys whose values changed.
inline constexpr std::string_view storeKeysDidChange = "storeKeysDidChange";
inline constexpr std::string_view screensDidSleep = "screensDidSleep";
inline constexpr std::string_view screensDidWake = "screensDidWake";
inline constexpr std::string_view menuBarLayoutDidChange = "menuBarLayoutDidChange";
// "window": where the window server presents the window changed (none: any window's may have, as Mission Control
// came or went). The items' windows are told by menuBarLayoutDidChange, the displays' own by
// screenParametersDidChange.
inline constexpr std::string_view windowBoundsDidChange = "windowBoundsDidChange";
// The window lists changed: a window came, went, moved in the stack or came on or off screen.
inline constexpr std::string_view windowListDidChange = "windowListDidChange";
// The pointer moved, by the person's hand, a warp or an event the window server routed.
inline constexpr std::string_view pointerDidMove = "pointerDidMove";
// "window": the window is gone; its number is never given again.
inline constexpr std::string_view windowDidClose = "windowDidClose";
// "window": the window now stacks at another level.
inline constexpr std::string_view windowLevelDidChange = "windowLevelDidChange";
// The Spaces some window is on may have changed: a Space came, or a window went to another display or Space.
inline constexpr std::string_view windowSpacesDidChange = "windowSpacesDidChange";
// "pid": the application's record changed in a way no other notification tells (its activation policy, whether
// it has finished launching).
inline constexpr std::string_view runningApplicationDidChange = "runningApplicationDidChange";
// "calls": the calls that have a fault armed now, so that no caller answers one of them from what it kept.
inline constexpr std::string_view faultedCallsDidChange = "faultedCallsDidChange";
inline constexpr std::string_view windowOcclusionDidChange = "windowOcclusionDidChange";
inline constexpr std::string_view statusItemPressed = "statusItemPressed";
inline constexpr std::string_view statusItemReleased = "statusItemReleased";
// "item" and "visible": an item shown or taken out of the bar, by its owner or by the person's Command-drag.
inline constexpr std::string_view statusItemVisibilityDidChange = "statusItemVisibilityDidChange";
// "element" (a token), "notification" (its name) and "info" (a value) of an accessibility notification.
inline constexpr std::string_view accessibilityNotification = "accessibilityNotification";
}  // namespace notifications

}  // namespace vell::sim
