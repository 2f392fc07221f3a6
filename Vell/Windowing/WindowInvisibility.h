#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Task.h"

#include <QWidget>

namespace vell {

// Returns once the window is no longer visible or `timeout` has passed on the continuous clock, whichever
// comes first; at once for a window that is not visible. Never throws. Main actor.
Task<void> waitUntilInvisible(QWidget& window, Duration timeout);

// Returns once the window is no longer visible (at once when it is not), is destroyed, or the waiting task
// is cancelled. Never throws. Main actor.
Task<void> waitForInvisible(QWidget& window);

}  // namespace vell
