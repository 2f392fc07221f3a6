#pragma once

#include "Vell/UI/Kit/LabelColors.h"

#include <QColor>
#include <QString>

#include <string>

class QToolButton;

namespace vell {

// A borderless button showing a system symbol in `role`, in its window's appearance (showButtonSymbol,
// AppearanceSymbol.h, which shows it another symbol later), with `help` as its help text and accessible name; where
// the platform cannot draw the symbol, the help text is its label. Main thread only.
QToolButton* makeSymbolButton(std::string symbol, const QString& help, QColor role = labelColors::primary);

}  // namespace vell
