#pragma once

#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>

class QWidget;

namespace vell {

// What the window server keeps of a Qt window beside its frame, read from the widget as it is shown: the level
// set for it with setWindowLevel, else the pop-up menu level for a pop-up (a menu) or a tooltip, the modal panel level
// for a window modal to the whole application (an alert, which stands in front of a popover), the floating level for
// a window that stays on top (a popover) and the normal level for any other; a tooltip and a window transparent for
// input let the mouse through; a pop-up, a tooltip
// and a window that does not take focus or shows without activating (a non-activating panel) leave the active
// application active when clicked; the collection behaviour given it with addCollectionBehavior; an edge and shadow
// for every window but a tooltip and one shown without its shadow (Qt::NoDropShadowWindowHint), as a Mac's windows
// and panels have theirs; and the blur behind it set with setWindowBackgroundBlurRadius.
OwnWindowTraits windowTraitsOf(const QWidget& window);

// Whether a click in the window makes it the key window, which takes the keys typed: a window that takes the
// mouse and focus, not a pop-up or a tooltip. Made active by Qt (shown, or activated by the application), it
// becomes key too unless it shows without activating and is not a panel made key that way (setKeyWhenActivated).
bool becomesKeyWhenClicked(const QWidget& window);
bool becomesKeyWhenActivated(const QWidget& window);
// A non-activating panel that still becomes key when Qt activates it (the search panel): it takes the keys while
// the active application stays in front.
void setKeyWhenActivated(QWidget& window);

// The level the window stands at from its next showing, for the panels that stand above or below the normal ones
// (the Zel bar, the overlays over the menu bar).
void setWindowLevel(QWidget& window, WindowLevel level);
// Adds the bits (collectionBehaviors) to how the window goes with the Spaces from its next showing.
void addCollectionBehavior(QWidget& window, std::uint64_t behavior);

// Whether the person moves the window by dragging its background, as a Mac panel that isMovableByWindowBackground:
// a left press that no widget of the window takes, and the drags that follow it, move the window (WindowLayer.h).
void setMovableByWindowBackground(QWidget& window);
bool isMovableByWindowBackground(const QWidget& window);

// How far, in points, the window server blurs what lies behind the window (0, not at all, unless set), from the end of
// this turn of the main loop, also while it is shown: the behind-window blending of a material, which the window's
// own translucent tint lies over.
void setWindowBackgroundBlurRadius(QWidget& window, double radius);

// How opaque the window server draws the window, from 0 to 1 (1 unless set): from the end of this turn of the main
// loop, also while it is shown, as a Mac's window takes its alphaValue.
void setWindowAlpha(QWidget& window, double alpha);
double windowAlphaOf(const QWidget& window);
// The shown window is ordered out and in again at the end of this turn, as a Mac's window that is ordered out and
// front again: it comes back as a new window of the window server, on the Space its display shows then.
void reorderWindow(QWidget& window);
std::uint64_t reorderingsOf(const QWidget& window);
// Whether a change of the window's property of that name changes what the window server keeps of it: its level,
// alpha value, background blur or a reordering, which a shown window takes at the end of the turn.
bool isWindowServerProperty(const char* name);

// The window server's number of the shown window (its windowNumber); 0 while it is not in.
WindowID windowNumberOf(const QWidget& window);
// Told by the window layer as it orders the window in and out.
void setWindowNumberOf(QWidget& window, WindowID number);

}  // namespace vell
