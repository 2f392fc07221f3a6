#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Workspace/ActivationPolicy.h"
#include "Shared/WindowServer/UUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vell {

class Menu;
class Responder;

// What the application's menus, control items and menu bar ask of the application itself: the drag under way,
// the profiles to choose from, whether its own interface shows, and the actions that belong to no one feature.
// The application state answers.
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
    // Makes the application active, whichever application is active now; with a policy, the application takes
    // it first.
    virtual void activate(std::optional<ActivationPolicy> policy) = 0;
    // While the settings, search or Zel-bar interface is presented, or the settings or permissions window is
    // open.
    virtual bool hasVisibleAppUI() = 0;

protected:
    ~ApplicationActions() = default;
};

}  // namespace vell
