/*
 * Tells from a window's type, flags and size limits which commands it has, and sends those to it
 * as events. sendEvent delivers before it returns, so the event can live on the stack.
 */
#include "Vell/Windowing/WindowCommands.h"

#include <QCoreApplication>
#include <QWidget>

namespace vell {

namespace {

Qt::WindowType buttonHint(WindowCommand command) {
    switch (command) {
        case WindowCommand::close: return Qt::WindowCloseButtonHint;
        case WindowCommand::miniaturize: return Qt::WindowMinimizeButtonHint;
        case WindowCommand::zoom: return Qt::WindowMaximizeButtonHint;
    }
    // Reached only by a value outside the enum; a new command needs its own case above.
    return Qt::WindowCloseButtonHint;
}

}  // namespace

bool hasButtonFor(const QWidget& window, WindowCommand command) {
    if (!window.isWindow() || window.windowType() != Qt::Window) return false;
    if (!window.windowFlags().testFlag(buttonHint(command))) return false;
    // Equal minimum and maximum sizes mean a fixed size, which leaves zooming nothing to do.
    return command != WindowCommand::zoom || window.minimumSize() != window.maximumSize();
}

void performWindowCommand(QWidget& window, WindowCommand command) {
    if (!hasButtonFor(window, command)) return;
    WindowCommandEvent event(command);
    QCoreApplication::sendEvent(&window, &event);
}

// registerEventType gives a new number at each call, so the static keeps one for the whole
// process.
QEvent::Type WindowCommandEvent::type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

}  // namespace vell
