#pragma once

#include "Platform/Concurrency/Publisher.h"
#include "Platform/Screens/Screen.h"

#include <optional>
#include <vector>

namespace vell {

// A change of the screen configuration: a display attached, detached, moved or resized.
struct ScreenParametersChange {};

// The screens of the Mac, as AppKit has them.
class Screens {
public:
    virtual ~Screens() = default;

    // Every screen; the primary one (at the origin of both spaces) first.
    virtual std::vector<Screen> screens() = 0;
    // The screen the user works on: the one showing the active menu bar.
    virtual std::optional<Screen> mainScreen() = 0;
    // Whether the display is the Mac's own panel (CGDisplayIsBuiltin); false for a display not attached.
    virtual bool isBuiltInDisplay(DisplayID display) = 0;
    // Published on the main run loop.
    virtual Publisher<ScreenParametersChange> parameterChanges() = 0;
};

}  // namespace vell
