#pragma once

#include <functional>

namespace vell {

// Runs `work` once, later, on the main run loop in its default mode (so not while a menu tracks), as main-actor
// code; returns at once. Any thread. Quitting from code goes this way: the closure asks the application to
// terminate, which takes the deferred termination.
void performOnMainRunLoop(std::function<void()> work);

}  // namespace vell
