#pragma once

#include <QString>

class QWidget;

namespace vell {

// The widget takes the style sheet `sheet` writes for its window's appearance, now and at each switch of it.
void followAppearanceInStyleSheet(QWidget& widget, QString (*sheet)(bool dark));

}  // namespace vell
