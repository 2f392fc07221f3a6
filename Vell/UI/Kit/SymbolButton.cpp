#include "Vell/UI/Kit/SymbolButton.h"

#include "Platform/AppKit/SystemSymbolImage.h"

#include <QToolButton>

namespace vell {

QToolButton* makeSymbolButton(std::string_view symbol, const QString& help) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(help);
    setButtonSymbol(*button, symbol);
    return button;
}

void setButtonSymbol(QToolButton& button, std::string_view symbol, QColor colour) {
    const QImage image = systemSymbolImage(symbol, button.fontMetrics().height(),
                                           colour.isValid() ? colour : button.palette().color(QPalette::ButtonText));
    if (image.isNull()) {
        button.setIcon({});
        button.setText(button.toolTip());
        return;
    }
    button.setText({});
    button.setIcon(QIcon(QPixmap::fromImage(image)));
}

}  // namespace vell
