#pragma once

#include "Platform/Screens/Screen.h"

namespace vell {

// The editors the menu bar's own context menu opens, each on the screen it is given: the appearance editor and the
// layout editor. The windows' layer makes them and hands them to the menu-bar manager, which keeps them as long as
// it lives. Main thread only.
class MenuBarEditors {
public:
    virtual ~MenuBarEditors() = default;
    virtual void showAppearanceEditor(const Screen& screen) = 0;
    virtual void showLayoutEditor(const Screen& screen) = 0;
};

}  // namespace vell
