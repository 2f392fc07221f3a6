#pragma once

#include "Platform/Geometry/Geometry.h"

namespace vell {

class Menu;
struct MenuItem;

// Shows menus to the person and waits for their answer: the application installs the Qt menu (QtMenuPresenter),
// tests a driver that answers as the person would. One is installed per process, on the main thread; without
// one a menu closes at once with nothing chosen.
class MenuPresenter {
public:
    virtual ~MenuPresenter() = default;

    // Shows `menu` at `location` and returns once it has closed: the chosen item (one of the menu's own or of
    // its submenus'; only an enabled item that is no separator and sends an action), or null when dismissed.
    virtual const MenuItem* track(const Menu& menu, Point location) = 0;

    // The presenter menus open with; not owned. Null uninstalls.
    static void install(MenuPresenter* presenter);
    static MenuPresenter* installed();
};

}  // namespace vell
