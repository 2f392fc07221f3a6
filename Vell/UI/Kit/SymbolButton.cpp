/*
 * Builds an auto-raised tool button whose help text also becomes its label when it ends up with no
 * icon.
 */
#include "Vell/UI/Kit/SymbolButton.h"

#include "Vell/UI/Kit/AppearanceSymbol.h"

#include <QToolButton>

namespace vell {

QToolButton* makeSymbolButton(std::string symbol, const QString& help, QColor role) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    showButtonSymbol(*button, std::move(symbol), role);
    // Has to follow showButtonSymbol, whose result it checks.
    if (button->icon().isNull()) button->setText(help);
    return button;
}

}  // namespace vell
