#pragma once

#include <QEvent>

class QWidget;

namespace vell {

// What the buttons of a window's title bar (TitleBar.h) and the application's menu ask of a window, as AppKit's
// performClose:, performMiniaturize: and performZoom: do. The window layer (WindowLayer.h) carries them out for a
// shown window that has the command's button, which a window's Qt flags tell as its style mask does on a Mac: an
// ordinary window (not a dialog, tool or pop-up) keeps the close, minimise and maximise button hints Qt gives it
// unless its maker leaves them out (Qt::CustomizeWindowHint), and zooms only when its size may change.
//  - close: the window closes, as a click on its close button closes it (the widget may refuse);
//  - miniaturize: the window hides until the application shows it again;
//  - zoom: the window takes the largest frame it may on its display (the display's visible frame, within the
//    window's minimum and maximum sizes), and, zoomed, goes back to the frame it had before.
enum class WindowCommand { close, miniaturize, zoom };

// Whether the window has the button of the command.
bool hasButtonFor(const QWidget& window, WindowCommand command);

// Asks the window layer to carry out the command for the window, at once; nothing happens for a window without the
// command's button.
void performWindowCommand(QWidget& window, WindowCommand command);

// The event performWindowCommand sends the window, which the window layer takes.
class WindowCommandEvent final : public QEvent {
public:
    explicit WindowCommandEvent(WindowCommand command) : QEvent(type()), command_(command) {}

    static QEvent::Type type();
    WindowCommand command() const { return command_; }

private:
    const WindowCommand command_;
};

}  // namespace vell
