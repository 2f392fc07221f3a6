#pragma once

#include <functional>

class QWidget;

namespace vell {

// Runs `action` each time `view` is placed into a window or taken out of one (in Qt, given a parent or left
// without one): after the move, from a task on the main loop, with the window that then holds the view, or null
// when it is in none. A view already in a window when the hook is made reports that window too. The hook lives as
// long as the view; a report still pending when the view goes is dropped. Main thread only.
void onWindowChange(QWidget& view, std::function<void(QWidget* window)> action);

}  // namespace vell
