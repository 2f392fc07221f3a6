#pragma once

#include <functional>

class QWidget;

namespace vell {

// Runs `action` with the window that hosts `view` each time that window changes; nothing happens while the view
// is in no window (it has no parent). The hook lives as long as the view.
void onWindowChange(QWidget& view, std::function<void(QWidget& window)> action);

}  // namespace vell
