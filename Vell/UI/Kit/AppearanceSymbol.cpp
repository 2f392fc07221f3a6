#include "Vell/UI/Kit/AppearanceSymbol.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"

#include <QAbstractButton>
#include <QLabel>

namespace vell {

namespace {

constexpr char kSymbolConcern[] = "appearanceSymbol";

}  // namespace

void showSymbol(QLabel& label, std::string symbol, int side, QColor role) {
    followWindowAppearance(label, kSymbolConcern, [&label, symbol = std::move(symbol), side, role](bool dark) {
        label.setPixmap(QPixmap::fromImage(systemSymbolImage(symbol, side, labelColors::inAppearance(role, dark))));
    });
}

void showPicture(QLabel& label, const QPixmap& picture) {
    stopFollowingWindowAppearance(label, kSymbolConcern);
    label.setPixmap(picture);
}

void showButtonSymbol(QAbstractButton& button, std::string symbol, QColor role, std::optional<int> side) {
    followWindowAppearance(button, kSymbolConcern, [&button, symbol = std::move(symbol), role, side](bool dark) {
        const auto drawn = [&](QColor shade) {
            return QPixmap::fromImage(systemSymbolImage(symbol, side.value_or(button.fontMetrics().height()),
                                                        labelColors::inAppearance(shade, dark)));
        };
        const QPixmap enabled = drawn(role);
        QIcon icon;
        if (!enabled.isNull()) {
            icon.addPixmap(enabled, QIcon::Normal);
            icon.addPixmap(drawn(labelColors::tertiary), QIcon::Disabled);
        }
        button.setIcon(icon);
    });
}

}  // namespace vell
