#pragma once

namespace vell {

class Bridging;
class DistributedNotificationCenter;
class NotificationCenter;
class Screens;
class UserDefaults;
class Workspace;

}  // namespace vell

namespace vell::SettingsURIHandler {

// What the settings routes read and write: the application's settings domain, the centre their change notices
// go to, the screens with the window server's names for them, and where a get's reply goes: the workspace opens
// a callback, the distributed centre carries a broadcast.
struct RouteContext {
    UserDefaults& defaults;
    NotificationCenter& center;
    Screens& screens;
    const Bridging& bridging;
    Workspace& workspace;
    DistributedNotificationCenter& distributedNotifications;
};

}  // namespace vell::SettingsURIHandler
