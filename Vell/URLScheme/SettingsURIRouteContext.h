#pragma once

namespace vell {

class Bridging;
class NotificationCenter;
class Screens;
class UserDefaults;

}  // namespace vell

namespace vell::SettingsURIHandler {

// What the settings routes read and write: the application's settings domain, the centre their change notices
// go to, and the screens with the window server's names for them.
struct RouteContext {
    UserDefaults& defaults;
    NotificationCenter& center;
    Screens& screens;
    const Bridging& bridging;
};

}  // namespace vell::SettingsURIHandler
