#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace vell {

// `apply` runs now, with whether the widget's window is in the dark appearance, and again whenever that changes:
// at each switch of the appearance and when the widget moves into a window of the other one. It is read from the
// palette of the widget's parent, since a widget with a style sheet keeps the palette it was polished with. A later
// call for the same widget and `concern` replaces the earlier one.
void followWindowAppearance(QWidget& widget, const char* concern, std::function<void(bool dark)> apply);
// The widget's appearance work for `concern` runs no more, as when what it showed gives way to what looks the same in
// both appearances.
void stopFollowingWindowAppearance(QWidget& widget, const char* concern);

// The widget takes the style sheet `sheet` writes for its window's appearance, now and at each switch of it.
void followAppearanceInStyleSheet(QWidget& widget, QString (*sheet)(bool dark));

}  // namespace vell
