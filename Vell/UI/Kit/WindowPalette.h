#pragma once

#include "Vell/Vocabulary/SystemAppearance.h"

#include <QPalette>

class QWidget;

namespace vell {

class Host;

// What a window's content stands on: the window's own opaque background, or a material, the window's colour washed
// over the blur of what lies behind it (VisualEffectBackground.h).
enum class WindowBackground { opaque, material };

// The colours of the application's own windows (the settings and the permissions windows with their sheets, and
// whatever in them draws in its window's palette) in the light and the dark appearance, as a Qt palette: the window's
// and the controls' backgrounds, the kit's primary text (WindowText, Text, ButtonText) and its secondary text
// (PlaceholderText), and the selection. On a material the secondary text is deeper, as a Mac's vibrant text is, so
// that every text keeps a contrast of at least 4.5:1 to the wash whatever lies behind it. The one place of these
// colours: the views take them from the palette, so that they follow a switch of the appearance.
QPalette windowPalette(SystemAppearance appearance, WindowBackground background = WindowBackground::opaque);
// The same for the appearance the system has now.
QPalette windowPalette(Host& host, WindowBackground background = WindowBackground::opaque);

// The window draws in the palette of the system's appearance from now on, and again at each switch of it while the
// window lives. The host must outlive the window.
void followAppearance(QWidget& window, Host& host, WindowBackground background = WindowBackground::opaque);

}  // namespace vell
