#pragma once

#include "Platform/WindowServer/WindowEvent.h"

class QWidget;

namespace vell {

// Hands what the window server handed to one of the application's windows to its Qt window, as the platform's
// own input would reach it: the mouse to the widget under its location there, with its button, the buttons held,
// the click count (a second click is a double click) and the modifier keys (Command as Qt's Control, Control as
// its Meta); the wheel by lines of 15 degrees; the pointer's leaving as Qt's leave event, which its widgets under
// the pointer take as their leave and hover-leave events; a key to the window's focus widget, with what it types. A window
// without its Qt window, or an event of no kind Qt takes, is left alone. Whether a widget took the event: for the
// mouse, whether the widget under it or one of its parents up to the window accepted it (a press on the window's
// bare background is taken by none).
bool deliverToWindow(QWidget& window, const WindowEvent& event);

// Tells the Qt window the pointer came into it where the event is, as Qt's enter event, which the widget under it
// takes as its enter and hover-enter events; for the first of the pointer's events in the window.
void deliverEnteringToWindow(QWidget& window, const WindowEvent& first);

}  // namespace vell
