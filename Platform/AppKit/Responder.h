#pragma once

#include <string_view>

namespace vell {

struct MenuItem;

// An object that answers actions by name (AppKit's target-action): a menu item's target, or the application's
// delegate at the end of the responder chain. Actions are named as selectors are ("terminate:",
// "toggleMenuBarSectionFor:"); the sender is the chosen menu item, whose represented object the action may read.
class Responder {
public:
    virtual ~Responder() = default;

    // Performs `action` when this object answers it; false when it does not.
    virtual bool tryToPerform(std::string_view action, const MenuItem& sender) = 0;
};

}  // namespace vell
