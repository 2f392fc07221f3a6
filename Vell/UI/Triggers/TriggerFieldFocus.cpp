/*
 * Clears the pane's recorded field focus at once and leaves the widget's own focus to a posted
 * task, which looks up the active window when it runs.
 */
#include "Vell/UI/Triggers/TriggerFieldFocus.h"

#include "Platform/Concurrency/Executor.h"

#include <QApplication>
#include <QWidget>

namespace vell {

void clearTriggerFieldFocus(TriggerFieldFocus& focus, Executor& mainLoop) {
    focus.set(std::nullopt);
    mainLoop.post([] {
        QWidget* keyWindow = QApplication::activeWindow();
        if (QWidget* focused = keyWindow ? keyWindow->focusWidget() : nullptr) focused->clearFocus();
    });
}

}  // namespace vell
