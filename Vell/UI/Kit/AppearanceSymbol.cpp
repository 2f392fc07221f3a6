#include "Vell/UI/Kit/AppearanceSymbol.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"

#include <QAbstractButton>
#include <QLabel>

#include <cmath>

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
        // Drawn at the button's pixel density, so that it is as sharp as the title beside it.
        const qreal density = button.devicePixelRatioF();
        const int pixels = static_cast<int>(std::ceil(side.value_or(button.fontMetrics().height()) * density));
        const auto drawn = [&](QColor shade) {
            QPixmap pixmap =
                QPixmap::fromImage(systemSymbolImage(symbol, pixels, labelColors::inAppearance(shade, dark)));
            pixmap.setDevicePixelRatio(density);
            return pixmap;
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
