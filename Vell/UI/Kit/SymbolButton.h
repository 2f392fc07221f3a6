#pragma once

#include <QColor>
#include <QString>

#include <string_view>

class QToolButton;

namespace vell {

// A borderless button showing a system symbol, with `help` as its help text and accessible name; where the
// platform cannot draw the symbol, the help text is its label. Main thread only.
QToolButton* makeSymbolButton(std::string_view symbol, const QString& help);
// Shows another symbol, in `colour` (the button's text colour when invalid).
void setButtonSymbol(QToolButton& button, std::string_view symbol, QColor colour = {});

}  // namespace vell
