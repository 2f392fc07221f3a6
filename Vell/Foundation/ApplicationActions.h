#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/WindowServer/UUID.h"

#include <functional>
#include <memory>
#include <string>

namespace vell {

class Menu;
class Responder;

// What the application's menus and control items ask of the application itself: the drag under way, the
// profiles to choose from, and the actions that belong to no one feature. The application state answers.
// Main thread only.
class ApplicationActions {
public:
    // Told why a chosen profile could not be applied: its file could not be read or decoded.
    using ProfileFailure = std::function<void(const std::string& reason)>;

    // True while the person drags a menu-bar item.
    virtual const Observable<bool>& draggingMenuBarItem() const = 0;
    // The profiles as a submenu, the active one checked, each item sending "applyProfileFromMenu:" with the
    // profile's identifier to `target`; none while there is no profile.
    virtual std::shared_ptr<Menu> profilesMenu(Responder* target) const = 0;
    // Applies the profile chosen in a menu, marking it active first, unless the profiles refuse the choice; a
    // file that cannot be read or decoded leaves everything as it was and goes to `onFailure`, when given.
    virtual void applyProfileFromMenu(const UUID& id, ProfileFailure onFailure) = 0;
    virtual void showSearchPanel() = 0;
    // A check the person asked for.
    virtual void checkForUpdates() = 0;
    // Restarts the application, once.
    virtual void relaunch() = 0;

protected:
    ~ApplicationActions() = default;
};

}  // namespace vell
